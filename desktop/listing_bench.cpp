// What connecting costs the player: the page's first listings (songs of units 0 and 1 one
// after the other, and at the same time the playlists of both units) on a player with 3000
// songs on unit 0, against the floor of one slot walk of each unit. Reported per run: the
// wire events the listings caused over those of the two walks ("walks" should read 1.0), and
// the time through the in-memory player.
#include <benchmark/benchmark.h>

#include <future>

#include "core/device/slots.h"
#include "core/log.h"
#include "testing/command_harness.h"
#include "testing/sim_transport.h"

namespace vexan::desktop {
namespace {

const bool kQuietLog = [] {
  core::log::set_filter("warn");
  return true;
}();

constexpr int kSongs = 3000;

void fill(vexan::testing::SimPlayer& player) {
  for (int i = 0; i < kSongs; ++i) {
    auto info = testing::file_info("Song " + std::to_string(i));
    player.add_file(0, info, core::Bytes(16, 1));
  }
  player.add_file(0, testing::file_info("Mix", vexan::testing::kPlaylistType), core::Bytes(12, 0));
}

// One walk of each unit straight on the player: the floor.
void BM_WalkEachUnitOnce(benchmark::State& state) {
  vexan::testing::SimPlayer player;
  fill(player);
  vexan::testing::SimTransport transport(player);
  testing::CountingSleeper sleeper;
  for (auto _ : state) {
    player.clear_wire_log();
    for (const std::uint8_t unit : {0, 1}) {
      benchmark::DoNotOptimize(core::list_files(transport, unit, sleeper));
    }
    state.counters["wire_events"] = static_cast<double>(player.wire_log().size());
  }
}
BENCHMARK(BM_WalkEachUnitOnce)->Unit(benchmark::kMillisecond);

void BM_ConnectListings(benchmark::State& state) {
  vexan::testing::SimPlayer player;
  fill(player);
  vexan::testing::SimTransport transport(player);
  testing::CountingSleeper walk_sleeper;
  player.clear_wire_log();
  for (const std::uint8_t unit : {0, 1}) (void)core::list_files(transport, unit, walk_sleeper);
  const double floor = static_cast<double>(player.wire_log().size());

  testing::CommandHarness harness(&player);
  if (!harness.connect()) {
    state.SkipWithError("no connection");
    return;
  }
  for (auto _ : state) {
    harness.device_state().close_device();
    (void)harness.connect();
    player.clear_wire_log();
    auto playlists0 = harness.start("list_playlists", R"({"memUnit":0})");
    auto playlists1 = harness.start("list_playlists", R"({"memUnit":1})");
    (void)harness.invoke("list_songs", R"({"memUnit":0})");
    (void)harness.invoke("list_songs", R"({"memUnit":1})");
    (void)playlists0.get();
    (void)playlists1.get();
    state.counters["walks"] = static_cast<double>(player.wire_log().size()) / floor;
  }
}
BENCHMARK(BM_ConnectListings)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexan::desktop
