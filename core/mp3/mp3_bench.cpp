#include <benchmark/benchmark.h>

#include "core/mp3/holds_mpeg_audio.h"
#include "core/mp3/mp3_test_frames.h"
#include "core/mp3/probe_mp3.h"

namespace vexan::core {
namespace {

void count_megabytes(benchmark::State& state, std::size_t size) {
  state.counters["MB_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(size) / 1e6,
                         benchmark::Counter::kIsRate);
}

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
  count_megabytes(state, data.size());
}
BENCHMARK(BM_ProbeMp3)->Unit(benchmark::kMillisecond);

// The worst case: no header anywhere, every 0xFF tested.
void BM_ProbeMp3Junk(benchmark::State& state) {
  static const std::vector<std::uint8_t> junk(50u * 1024 * 1024, 0xFF);
  for (auto _ : state) benchmark::DoNotOptimize(probe_mp3(junk));
  count_megabytes(state, junk.size());
}
BENCHMARK(BM_ProbeMp3Junk)->Unit(benchmark::kMillisecond);

// The free-format search's worst case: 20 MB of one free-format header-like group, over and
// over, which no confirmed scan frame and no stream of differing frames answers.
void BM_HoldsMpegAudioRepeatedHeaderLikeGroup(benchmark::State& state) {
  static const auto data = [] {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < 5 * 1024 * 1024; ++i) out.insert(out.end(), {0xFF, 0xFB, 0x04, 0x00});
    return out;
  }();
  for (auto _ : state) benchmark::DoNotOptimize(holds_mpeg_audio(data));
  count_megabytes(state, data.size());
}
BENCHMARK(BM_HoldsMpegAudioRepeatedHeaderLikeGroup)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexan::core
