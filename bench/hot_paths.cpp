// Micro-benchmarks of the pure steps that run once per page or per field,
// and of the one step of a slideshow run that reads the whole folder again.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fields.h"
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

// The cleanup after a whole run over 100,000 pictures: the folder holds them,
// their pages and `stale` drafts of a run that has ended, made again before
// each round.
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
  for (auto _ : state) {
    state.PauseTiming();
    for (long i = 0; i < state.range(0); ++i)
      std::ofstream(
          folder + DraftName("ani0000.htm", 4000000000ULL, static_cast<int>(i)))
          << page;
    state.ResumeTiming();
    RemoveStaleDrafts(folder);
  }
}
BENCHMARK(BM_RemoveStaleDrafts)
    ->Arg(0)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
