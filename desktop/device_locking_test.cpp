// How commands meet on the device lock and the song cache, with a player held still in the
// middle of a command's device work.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "core/device/unit_walk_cache.h"
#include "core/protocol/file_record.h"
#include "desktop/framework/json_text.h"
#include "sync/sync_test_config.h"
#include "testing/command_harness.h"
#include "testing/mpeg_audio.h"
#include "testing/temp_folder.h"

namespace vexan::desktop {
namespace {

using namespace std::chrono_literals;
using testing::Answer;
using testing::CommandHarness;
using vexan::testing::SimPlayer;
using vexan::testing::WireEvent;

class DeviceLocking : public ::testing::Test {
 protected:
  void SetUp() override {
    player_.add_file(0, testing::file_info("a"), core::Bytes(20000, 3));
    ASSERT_TRUE(harness_.connect());
    player_.clear_wire_log();
  }

  // Starts `command` and waits until it is held inside its first device call.
  std::future<Answer> start_held(std::string_view command, std::string_view args) {
    harness_.bus().latch().arm();
    auto answer = harness_.start(command, args);
    EXPECT_TRUE(harness_.bus().latch().wait_reached());
    return answer;
  }

  static bool still_waiting(std::future<Answer>& answer) {
    return answer.wait_for(100ms) == std::future_status::timeout;
  }

  SimPlayer player_;
  CommandHarness harness_{&player_};
};

TEST_F(DeviceLocking, SecondCommandStartsItsTransfersAfterTheFirstReleasedTheLock) {
  auto storage = start_held("get_storage", R"({"memUnit":0})");
  auto playlists = harness_.start("list_playlists", R"({"memUnit":0})");
  EXPECT_TRUE(still_waiting(playlists));
  // Neither has reached the player: the first is held, the second waits for the lock.
  EXPECT_TRUE(player_.wire_log().empty());

  harness_.bus().latch().release();
  ASSERT_TRUE(storage.get().ok);
  ASSERT_TRUE(playlists.get().ok);
  const auto log = player_.wire_log();
  ASSERT_FALSE(log.empty());
  // The memory query and its record read come first, every slot read after them.
  EXPECT_EQ(log[0].setup.request, 0x68);
  EXPECT_EQ(log[1].kind, WireEvent::Kind::BulkIn);
  for (std::size_t i = 2; i < log.size(); ++i) {
    if (log[i].kind == WireEvent::Kind::ControlIn) {
      EXPECT_EQ(log[i].setup.request, 0x69) << i;
    }
  }
}

TEST_F(DeviceLocking, FreshCacheHitAnswersWhileATransferHoldsTheDevice) {
  const Answer listed = harness_.invoke("list_songs", R"({"memUnit":0})");
  ASSERT_TRUE(listed.ok);
  auto download = start_held("get_song_detail", R"({"fileNo":100,"memUnit":0})");

  auto cached = harness_.start("list_songs", R"({"memUnit":0})");
  ASSERT_EQ(cached.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(cached.get(), listed);

  harness_.bus().latch().release();
  EXPECT_TRUE(download.get().ok);
}

TEST_F(DeviceLocking, CacheMissWaitsForTheDevice) {
  auto storage = start_held("get_storage", R"({"memUnit":0})");
  auto songs = harness_.start("list_songs", R"({"memUnit":0})");
  EXPECT_TRUE(still_waiting(songs));
  harness_.bus().latch().release();
  EXPECT_TRUE(songs.get().ok);
  EXPECT_TRUE(storage.get().ok);
}

TEST_F(DeviceLocking, ListingHoldsNoCacheLockWhileItWaitsOnThePlayer) {
  auto songs = start_held("list_songs", R"({"memUnit":0})");
  // Would block if the listing held the cache lock during its walk.
  auto invalidated =
      std::async(std::launch::async, [&] { harness_.device_state().invalidate_song_cache(0); });
  EXPECT_EQ(invalidated.wait_for(5s), std::future_status::ready);
  harness_.bus().latch().release();
  EXPECT_TRUE(songs.get().ok);
  // The walk's result is stored afterwards.
  EXPECT_TRUE(harness_.device_state().walks().filled(0));
}

TEST_F(DeviceLocking, ListingsThatWaitedBehindAWalkTakeItsResult) {
  // The wire cost of one storage query and of one walk of unit 0, each alone.
  ASSERT_TRUE(harness_.invoke("get_storage", R"({"memUnit":0})").ok);
  const std::size_t storage_events = player_.wire_log().size();
  player_.clear_wire_log();
  const Answer walked = harness_.invoke("list_songs", R"({"memUnit":0})");
  ASSERT_TRUE(walked.ok);
  const std::size_t walk_events = player_.wire_log().size();
  harness_.device_state().invalidate_song_cache(0);
  player_.clear_wire_log();

  // Twenty listings of both kinds queue behind a held command, all missing the cache.
  auto storage = start_held("get_storage", R"({"memUnit":0})");
  std::vector<std::future<Answer>> listings;
  for (int i = 0; i < 20; ++i) {
    listings.push_back(
        harness_.start(i % 4 == 3 ? "list_playlists" : "list_songs", R"({"memUnit":0})"));
  }
  EXPECT_TRUE(still_waiting(listings.front()));
  harness_.bus().latch().release();
  ASSERT_TRUE(storage.get().ok);
  for (std::size_t i = 0; i < listings.size(); ++i) {
    const Answer answer = listings[i].get();
    ASSERT_TRUE(answer.ok) << i;
    if (i % 4 != 3) {
      EXPECT_EQ(answer, walked) << i;
    }
  }
  // One walk on the wire after the storage query.
  EXPECT_EQ(player_.wire_log().size(), storage_events + walk_events);
}

TEST_F(DeviceLocking, IsConnectedAndCloseWaitBehindARunningTransfer) {
  auto detail = start_held("get_song_detail", R"({"fileNo":100,"memUnit":0})");
  auto connected = harness_.start("is_connected");
  auto closed = harness_.start("close_device");
  EXPECT_TRUE(still_waiting(connected));
  EXPECT_TRUE(still_waiting(closed));

  harness_.bus().latch().release();
  // The transfer completes on the device it started with.
  EXPECT_TRUE(detail.get().ok);
  EXPECT_EQ(closed.get(), (Answer{true, "null"}));
  EXPECT_EQ(harness_.bus().alive_transports(), 0);
  (void)connected.get();
}

TEST_F(DeviceLocking, FailedCommandLeavesTheTransportForTheNext) {
  EXPECT_FALSE(harness_.invoke("get_song_detail", R"({"fileNo":99,"memUnit":0})").ok);
  EXPECT_EQ(harness_.invoke("is_connected"), (Answer{true, "true"}));
  EXPECT_TRUE(harness_.invoke("get_song_detail", R"({"fileNo":100,"memUnit":0})").ok);
  EXPECT_EQ(harness_.bus().alive_transports(), 1);
}

// A long job that takes the device lock once per step lets a command that came meanwhile in
// at the next step, not at its end.
TEST_F(DeviceLocking, CommandSentDuringASyncAnswersAfterAtMostOneFurtherStep) {
  constexpr int kSongs = 20;
  constexpr std::size_t kSongBytes = 1000;
  sync::testing::TempConfigHome config;
  const std::filesystem::path folder = config.root() / "music";
  std::filesystem::create_directories(folder);
  for (int i = 0; i < kSongs; ++i) {
    vexan::testing::write_file(folder / fmt::format("song{:02}.mp3", i),
                               vexan::testing::mpeg_audio(kSongBytes));
  }
  // The song already on the player is in the folder too, so the run only adds.
  vexan::testing::write_file(folder / "a.mp3", vexan::testing::mpeg_audio(kSongBytes));
  config.write_rules(
      fmt::format(R"([{{"id":"r1","local_path":{},"mem_unit":0,"playlist_file_no":null}}])",
                  Json(folder.native()).dump()));
  const auto used = [&] {
    const Answer storage = harness_.invoke("get_storage", R"({"memUnit":0})");
    return Json::parse(storage.json).at("used").get<std::uint64_t>();
  };
  const std::uint64_t used_before = used();

  // The run is held in its first step, the listing of the unit.
  auto sync = start_held("run_sync", R"({"ruleId":"r1"})");
  auto storage = harness_.start("get_storage", R"({"memUnit":0})");
  EXPECT_TRUE(still_waiting(storage));
  harness_.bus().latch().release();

  const Answer during = storage.get();
  ASSERT_TRUE(during.ok) << during.json;
  const Answer report = sync.get();
  ASSERT_TRUE(report.ok) << report.json;
  EXPECT_EQ(Json::parse(report.json).at("added").size(), static_cast<std::size_t>(kSongs));

  const std::uint64_t per_song = (used() - used_before) / kSongs;
  ASSERT_GT(per_song, 0u);
  const std::uint64_t uploaded_before_answer =
      (Json::parse(during.json).at("used").get<std::uint64_t>() - used_before) / per_song;
  EXPECT_LE(uploaded_before_answer, 1u);
}

// Every command that changes a unit empties what is cached of it before it lets the device
// lock go: a listing that waited behind the change finds no walk from before it, even one
// stored while the change ran, and lists the unit as the change left it.
TEST_F(DeviceLocking, AListingQueuedBehindAChangeSeesTheChange) {
  vexan::testing::TempFolder files;
  const std::string song = files.write("queued.mp3", vexan::testing::mpeg_audio(3000)).native();
  struct Change {
    std::string command;
    std::string args;
  };
  const auto file_no = [&] {
    const Json songs = Json::parse(harness_.invoke("list_songs", R"({"memUnit":0})").json);
    return songs.empty() ? 0u : songs.back().at("file_no").get<std::uint32_t>();
  };
  const auto changes = [&] {
    const std::uint32_t last = file_no();
    return std::vector<Change>{
        {"upload_song", to_compact_json(Json{{"path", song}, {"memUnit", 0}})},
        {"upload_song_batch", to_compact_json(Json{{"paths", {song}}, {"memUnit", 0}})},
        {"rename_song",
         to_compact_json(Json{{"fileNo", last}, {"memUnit", 0}, {"newTitle", "renamed"}})},
        {"repair_song_encoding", to_compact_json(Json{{"fileNo", last}, {"memUnit", 0}})},
        {"delete_song", to_compact_json(Json{{"fileNo", last}, {"memUnit", 0}})},
    };
  };
  for (int round = 0; round < 4; ++round) {
    for (std::size_t i = 0; i < 5; ++i) {
      const Change change = changes()[i];
      const Answer before = harness_.invoke("list_songs", R"({"memUnit":0})");
      ASSERT_TRUE(before.ok);
      harness_.device_state().invalidate_song_cache(0);
      std::vector<core::RioFile> walk_before;
      for (const auto& file : player_.files(0)) {
        walk_before.push_back(core::parse_rio_file(file.record).value());
      }

      auto changing = start_held(change.command, change.args);
      auto listing = harness_.start("list_songs", R"({"memUnit":0})");
      while (harness_.device_state().lock_queue() < 2) std::this_thread::yield();
      // As a walk that the change had waited behind would have left it.
      harness_.device_state().walks().store(0, walk_before);
      harness_.bus().latch().release();

      ASSERT_TRUE(changing.get().ok) << change.command;
      const Answer seen = listing.get();
      harness_.device_state().invalidate_song_cache(0);
      EXPECT_EQ(seen, harness_.invoke("list_songs", R"({"memUnit":0})"))
          << change.command << " round " << round;
    }
  }
}

}  // namespace
}  // namespace vexan::desktop
