// Host-side throughput of upload and download through the in-memory simulated player. The
// time spent inside the player model is measured and taken out, so the counters show what
// the host's own processing (block framing, checksums, copies) costs per byte. On a USB
// full-speed link (1.216 MB/s) the host may add at most 2%, so it must reach 60 MB/s.
#include <chrono>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "core/device/download.h"
#include "core/device/upload.h"
#include "core/log.h"
#include "testing/byte_pattern.h"
#include "testing/fake_time.h"
#include "testing/sim_player.h"
#include "testing/sim_transport.h"

namespace vexan::core {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileSize = 16u << 20;
constexpr double kFullSpeedLinkBytesPerSecond = 1.216e6;

// The info lines of every transfer would bury the report.
const bool kQuietLog = [] {
  log::set_filter("warn");
  return true;
}();

// Forwards to the simulated player and adds up the time spent in it.
class TimedTransport final : public Transport {
 public:
  explicit TimedTransport(Transport& inner) : inner_(inner) {}

  Status control_out(ControlSetup setup, ByteView data) override {
    return timed([&] { return inner_.control_out(setup, data); });
  }
  Result<Bytes> control_in(ControlSetup setup) override {
    return timed([&] { return inner_.control_in(setup); });
  }
  Status bulk_out(std::uint8_t endpoint, ByteView data) override {
    return timed([&] { return inner_.bulk_out(endpoint, data); });
  }
  Result<Bytes> bulk_in(std::uint8_t endpoint, std::size_t length) override {
    return timed([&] { return inner_.bulk_in(endpoint, length); });
  }
  Status reset() override {
    return timed([&] { return inner_.reset(); });
  }

  Clock::duration spent() const { return spent_; }

 private:
  template <class Call>
  auto timed(Call&& call) -> decltype(call()) {
    const auto start = Clock::now();
    auto result = call();
    spent_ += Clock::now() - start;
    return result;
  }

  Transport& inner_;
  Clock::duration spent_{};
};

void report(benchmark::State& state, Clock::duration host) {
  const double bytes = static_cast<double>(kFileSize) * static_cast<double>(state.iterations());
  const double host_seconds = std::chrono::duration<double>(host).count();
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  const double host_rate = host_seconds > 0 ? bytes / host_seconds : 0;
  state.counters["host_bytes_per_second"] = host_rate;
  // The host's time as a share of the time the same bytes take on a full-speed link.
  state.counters["host_share_of_link_pct"] =
      host_rate > 0 ? 100.0 * kFullSpeedLinkBytesPerSecond / host_rate : 0;
}

RioFile record_of(std::uint32_t size) {
  RioFile record;
  record.name = "D:\\bench.mp3";
  record.size = size;
  record.type = kFileTypeMpg3;
  return record;
}

void BM_Upload16MiB(benchmark::State& state) {
  testing::SimPlayer player;
  player.set_wire_logging(false);
  player.set_memory_size(0, 0xFFFFFFFF);
  testing::SimTransport door(player);
  testing::CountingSleeper sleeper;
  const Bytes data = testing::byte_pattern(kFileSize);
  const RioFile record = record_of(kFileSize);
  Clock::duration host{};
  for (auto _ : state) {
    TimedTransport transport(door);
    const auto start = Clock::now();
    const Status status = upload_file(
        transport, 0, data, record, std::nullopt, [](std::uint32_t, std::uint32_t) {}, sleeper);
    host += Clock::now() - start - transport.spent();
    if (!status.ok()) state.SkipWithError(status.error().display().c_str());
    state.PauseTiming();
    for (const auto& file : player.files(0)) player.remove_file(0, file.file_no);
    state.ResumeTiming();
  }
  report(state, host);
}

void BM_Download16MiB(benchmark::State& state) {
  testing::SimPlayer player;
  player.set_wire_logging(false);
  testing::SimTransport door(player);
  testing::CountingSleeper sleeper;
  const std::uint32_t file_no = player.add_file(0, {.slot = 0}, testing::byte_pattern(kFileSize));
  Clock::duration host{};
  for (auto _ : state) {
    TimedTransport transport(door);
    const auto start = Clock::now();
    Result<DownloadedFile> file = download_file(
        transport, 0, file_no, [](std::uint32_t, std::uint32_t) {}, sleeper);
    host += Clock::now() - start - transport.spent();
    if (!file.ok() || file->data.size() != kFileSize) {
      state.SkipWithError("download failed");
    }
    benchmark::DoNotOptimize(file);
  }
  report(state, host);
}

BENCHMARK(BM_Upload16MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download16MiB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexan::core
