/*
 * Measures how many titles per second slugify_title and strip_title handle, both over the same
 * 10,000 generated titles, so that their rates can be compared.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/titles/slug.h"
#include "core/titles/strip.h"

namespace vexan::core::titles {
namespace {

// 10,000 titles mixing Chinese, kana, Latin, brackets, quotes and quality tags.
const std::vector<std::string>& mixed_titles() {
  // Built on the first call and then shared by both benchmarks.
  static const auto titles = [] {
    const std::vector<std::string> seeds{
        "赛马 (Live) 无损 FLAC",        "【MV】東京タワー [Hi-Res]",   "Hello世界 - 我的歌",
        "キャット・ラーメン 1080P",     "“春天” 在百万级播音室大声听", "Don't Stop Me Now (Remix)",
        "（测试）歌曲 ＡＢＣ　１２３",  "きっぷ 「さくら」 cover",     "女儿情 HQ 60FPS",
        "Plain ASCII title with words",
    };
    std::vector<std::string> out;
    out.reserve(10000);
    // The ten seeds repeat in turn, and the appended index makes the titles distinct: the first
    // seed ends in "FLAC0", then in "FLAC10".
    for (int i = 0; i < 10000; ++i) out.push_back(seeds[i % seeds.size()] + std::to_string(i));
    return out;
  }();
  return titles;
}

void BM_SlugifyTitles(benchmark::State& state) {
  const SlugOptions options{U'-', true, true};
  for (auto _ : state) {
    for (const auto& title : mixed_titles()) {
      // Keeps the compiler from dropping a result that nothing reads.
      benchmark::DoNotOptimize(slugify_title(title, options));
    }
  }
  // Five iterations count as 50,000 titles; kIsRate divides that by the measured time.
  state.counters["titles_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations() * mixed_titles().size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SlugifyTitles)->Unit(benchmark::kMillisecond);

void BM_StripTitles(benchmark::State& state) {
  // "Now" occurs in one of the seeds and "feat." in none, so both a hit and a miss are timed.
  const StripOptions options{{"feat.", "Now"}, true, true, true};
  for (auto _ : state) {
    for (const auto& title : mixed_titles()) {
      benchmark::DoNotOptimize(strip_title(title, options));
    }
  }
  state.counters["titles_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations() * mixed_titles().size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StripTitles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexan::core::titles
