#include <benchmark/benchmark.h>

#include "core/mp3/mp3_test_frames.h"
#include "core/mp3/probe_mp3.h"

namespace vexan::core {
namespace {

// 50 MB of 128 kbps frames, with some junk between them to exercise the byte search.
const std::vector<std::uint8_t>& fifty_megabytes() {
  static const auto data = [] {
    constexpr std::size_t kSize = 50u * 1024 * 1024;
    std::vector<std::uint8_t> out;
    out.reserve(kSize + 1024);
    while (out.size() < kSize) {
      testing::append_frames(out, 100, testing::kMpeg1Layer3, testing::k128kbps44100, 0x40);
      out.insert(out.end(), {0x00, 0xFF, 0x12, 0x34, 0x56});
    }
    return out;
  }();
  return data;
}

void BM_ProbeMp3(benchmark::State& state) {
  const auto& data = fifty_megabytes();
  for (auto _ : state) benchmark::DoNotOptimize(probe_mp3(data));
  state.counters["MB_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(data.size()) / 1e6,
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProbeMp3)->Unit(benchmark::kMillisecond);

// The worst case: no header anywhere, every 0xFF tested.
void BM_ProbeMp3Junk(benchmark::State& state) {
  static const std::vector<std::uint8_t> junk(50u * 1024 * 1024, 0xFF);
  for (auto _ : state) benchmark::DoNotOptimize(probe_mp3(junk));
  state.counters["MB_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(junk.size()) / 1e6,
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProbeMp3Junk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexan::core
