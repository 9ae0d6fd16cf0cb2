// Micro-benchmarks of the pure steps that run once per page or per field,
// and of the one step of a slideshow run that reads the whole folder again.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fields.h"
#include "platform.h"
#include "slide_page.h"

namespace {

void BM_SlidePageText(benchmark::State& state) {
  const SlidePageValues values{"3", "ani0001.htm", "p00000.jpg", "index.html",
                               "1", "10001",       {2014, 1, 16}};
  for (auto _ : state) benchmark::DoNotOptimize(SlidePageText(values));
}
BENCHMARK(BM_SlidePageText);

// Cutting every field off one line: the cost per field must not grow with
// the number of fields, or a wide row costs quadratic time.
void BM_TakeEveryField(benchmark::State& state) {
  const long fields = state.range(0);
  std::string line;
  for (long i = 0; i < fields; ++i) {
    if (i) line += ';';
    line += 'f';
    line += std::to_string(i);
  }
  for (auto _ : state) {
    std::string_view rest = line;
    for (long i = 0; i < fields; ++i)
      benchmark::DoNotOptimize(TakeField(";", rest));
  }
  state.SetItemsProcessed(state.iterations() * fields);
}
BENCHMARK(BM_TakeEveryField)->Arg(2000)->Arg(20000);

// A folder of 100,000 pictures and their pages, made once, removed at exit.
struct PictureFolder {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("bench-drafts-" + std::to_string(getpid()));
  PictureFolder() {
    std::filesystem::create_directory(path);
    char name[32];
    for (int i = 0; i < 100000; ++i) {
      (void)std::snprintf(name, sizeof name, "p%06d.jpg", i);
      std::ofstream(path / name);
      (void)std::snprintf(name, sizeof name, "ani%04d.htm", i);
      std::ofstream(path / name) << "a page";
    }
  }
  ~PictureFolder() { std::filesystem::remove_all(path); }
};

// The picture search over 100,000 pictures and their pages, with (1) and
// without (0) the names ending in "~" that the cleanup looks at.
void BM_FindPictures(benchmark::State& state) {
  static const PictureFolder pictures;
  const std::string folder = pictures.path.string() + "/";
  for (auto _ : state) {
    std::vector<std::string> tilde_names;
    benchmark::DoNotOptimize(platform::FindFiles(
        folder, ".jpg", state.range(0) != 0 ? &tilde_names : nullptr));
  }
}
BENCHMARK(BM_FindPictures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The cleanup of `stale` drafts of a run that has ended, made again before
// each round, as the search found them.
void BM_RemoveStaleDrafts(benchmark::State& state) {
  static const PictureFolder pictures;
  const std::string folder = pictures.path.string() + "/";
  const std::string page = SlidePageText({"3",
                                          "ani0001.htm",
                                          "p00000.jpg",
                                          "index.html",
                                          "1",
                                          "2",
                                          {2014, 1, 16}});
  std::vector<std::string> names;
  for (long i = 0; i < state.range(0); ++i)
    names.push_back(
        DraftName("ani0000.htm", 4000000000ULL, static_cast<int>(i)));
  for (auto _ : state) {
    state.PauseTiming();
    for (const std::string& name : names) std::ofstream(folder + name) << page;
    state.ResumeTiming();
    RemoveStaleDrafts(folder, names);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RemoveStaleDrafts)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
