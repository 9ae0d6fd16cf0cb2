// Micro-benchmarks of the pure steps that run once per page or per field.
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
