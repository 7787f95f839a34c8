// Reading one song (its download, its preview, its details) while its unit's walk is fresh: the
// walk holds the song's record, so the read needs no slot search, however late the song lies.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "audio/audio_test_support.h"
#include "core/device/requests.h"
#include "desktop/framework/json_text.h"
#include "testing/command_harness.h"
#include "testing/temp_folder.h"

namespace vexan::desktop {
namespace {

using testing::Answer;
using testing::CommandHarness;
using vexan::testing::SimPlayer;

// Enough songs that a search for the last one, slot by slot, would show plainly in the request
// counts.
constexpr int kSongs = 1000;

class SongReads : public ::testing::Test {
 protected:
  void SetUp() override {
    player_.set_wire_logging(false);
    for (int i = 0; i < kSongs; ++i) {
      // Each song is 300 copies of its index modulo 256, and last_ ends as the number of the final
      // one.
      last_ = player_.add_file(0, testing::file_info("s" + std::to_string(i)),
                               core::Bytes(300, static_cast<std::uint8_t>(i)));
    }
    player_.set_wire_logging(true);
    ASSERT_TRUE(harness_.connect());
    // play_song is among the commands tested here and needs an audio manager in the host's states.
    // The recording backend takes the place of real sound output.
    harness_.host().states().manage(std::make_shared<audio::AudioManager>(
        audio::testing::recording_factory(std::make_shared<audio::testing::BackendLog>()),
        core::steady_clock()));
    // The page lists the unit: its walk is fresh from now on.
    ASSERT_TRUE(harness_.invoke("list_songs", R"({"memUnit":0})").ok);
    player_.clear_wire_log();
  }

  // Counts the control-in requests with this code since the wire log was last cleared, so a test
  // clears the log before the command it measures.
  std::size_t requests(std::uint8_t request) const {
    const auto log = player_.wire_log();
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const auto& e) {
      return e.kind == vexan::testing::WireEvent::Kind::ControlIn && e.setup.request == request;
    }));
  }

  struct Read {
    const char* command;
    std::string args;
  };
  // One argument set for each of the three commands that read a song, all naming the same file on
  // unit 0. The path goes through Json's dump to be quoted and escaped.
  std::vector<Read> reads(std::uint32_t file_no) const {
    const std::string song = fmt::format(R"("fileNo":{},"memUnit":0)", file_no);
    return {
        {"download_song", fmt::format(R"({{{},"savePath":{}}})", song,
                                      Json((folder_.path() / "out.mp3").string()).dump())},
        {"play_song", "{" + song + "}"},
        {"get_song_detail", "{" + song + "}"},
    };
  }

  const vexan::testing::TempFolder folder_;
  SimPlayer player_;
  CommandHarness harness_{&player_};
  std::uint32_t last_ = 0;
};

TEST_F(SongReads, TheLastSongOfAThousandIsReadWithOneReadAndNoSlotWalk) {
  for (const Read& read : reads(last_)) {
    player_.clear_wire_log();
    const Answer answer = harness_.invoke(read.command, read.args);
    ASSERT_TRUE(answer.ok) << read.command << ": " << answer.json;
    // No slot record is asked for, because the listing in SetUp already holds this song's record;
    // a single read request fetches the data.
    EXPECT_EQ(requests(core::OP_RIO_FILEI), 0u) << read.command;
    EXPECT_EQ(requests(core::OP_RIO_READ), 1u) << read.command;
  }
  std::ifstream saved(folder_.path() / "out.mp3", std::ios::binary);
  // The last index is 999, and 999 modulo 256 is 231, the value of every saved byte.
  EXPECT_EQ(core::Bytes(std::istreambuf_iterator<char>(saved), {}),
            core::Bytes(300, static_cast<std::uint8_t>(kSongs - 1)));
}

TEST_F(SongReads, ASongTheWalkStillHoldsButThePlayerDoesNotIsLookedForAgain) {
  // Removed in the simulator and not through a command, so the cached walk still names the song.
  ASSERT_TRUE(player_.remove_file(0, last_));
  // All three commands must give the error of a fresh slot search, not one from reading by the
  // outdated record.
  for (const Read& read : reads(last_)) {
    const Answer answer = harness_.invoke(read.command, read.args);
    EXPECT_FALSE(answer.ok) << read.command;
    EXPECT_EQ(answer.json, fmt::format("\"device error: download_file: file {} not found on "
                                       "memUnit 0 (slot iteration hit empty slot)\"",
                                       last_))
        << read.command;
  }
  // The walk that named it went with the first answer; the page's listing reads the unit anew.
  player_.clear_wire_log();
  const Answer listed = harness_.invoke("list_songs", R"({"memUnit":0})");
  EXPECT_EQ(listed.json.find(fmt::format(R"("file_no":{},)", last_)), std::string::npos);
  // Slot requests appear again, so the listing came from the player and not from the cache.
  EXPECT_GT(requests(core::OP_RIO_FILEI), 0u);
}

}  // namespace
}  // namespace vexan::desktop
