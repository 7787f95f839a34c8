/*
 * Runs the play command from fetch to audio thread against a simulated player, with a backend that
 * records its calls. The fetch given to the command counts its runs and notes the loading flag
 * from inside, which a check after the command could not see. Tests that read the backend's log
 * first destroy the manager, so that the audio thread no longer adds to it.
 */
#include "audio/song_preview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "audio/audio_test_support.h"
#include "testing/fake_time.h"
#include "testing/sim_player.h"
#include "testing/sim_transport.h"

namespace vexan::audio {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The play command against the simulated player; the audio thread drives a recording
// backend. `connected` false stands for a command layer with no player open.
class PlaySongTest : public ::testing::Test {
 protected:
  SongFetch fetch() {
    return [this](std::uint32_t file_no, std::uint8_t mem_unit) -> core::Result<core::Bytes> {
      ++fetches_;
      // Noted before the connection check, so the case without a device records the flag too.
      loading_seen_ = audio_->playback_state().is_loading;
      if (!connected_) return core::CoreError::other("设备未连接");
      return download_song_data(transport_, mem_unit, file_no, sleeper_);
    };
  }

  // Lets the audio thread finish what is queued; the backend's log is complete afterwards.
  void drop_audio() { audio_.reset(); }

  vexan::testing::SimPlayer player_;
  vexan::testing::SimTransport transport_{player_};
  vexan::testing::CountingSleeper sleeper_;
  testing::ManualMonotonicClock clock_;
  std::shared_ptr<testing::BackendLog> log_ = std::make_shared<testing::BackendLog>();
  // Declared after the log and the clock it is built with, so it is destroyed before them. The
  // optional lets a test end the manager early or replace it.
  std::optional<AudioManager> audio_{std::in_place, testing::recording_factory(log_), clock_};
  bool connected_ = true;
  int fetches_ = 0;
  std::optional<bool> loading_seen_;
};

TEST_F(PlaySongTest, TheDownloadedSongGoesToTheAudioThreadWhileLoadingShowsDuringTheFetch) {
  const core::Bytes song(40000, 0x5a);  // three blocks, the last one partial
  const std::uint32_t file_no = player_.add_file(1, {.name = "D:\\song.mp3"}, song);

  const core::Status answer = play_song(*audio_, fetch(), file_no, 1);
  ASSERT_TRUE(answer.ok()) << answer.error().display();
  EXPECT_EQ(loading_seen_, true);
  EXPECT_FALSE(audio_->playback_state().is_loading);
  EXPECT_EQ(player_.aborts(), 0u);
  drop_audio();
  // One play command reaches the backend as a stop followed by a play.
  EXPECT_THAT(log_->calls, ElementsAre("stop", "play"));
  ASSERT_EQ(log_->songs.size(), 1u);
  EXPECT_EQ(log_->songs[0], song);
}

TEST_F(PlaySongTest, APlaylistIsFetchedAndHandedOverLikeASong) {
  const core::Bytes document = {'F', 'I', 'D', 'L', 'S', 'T', 1, 0, 0, 0, 0, 0};
  const std::uint32_t file_no = player_.add_playlist(0, "list", document);
  ASSERT_TRUE(play_song(*audio_, fetch(), file_no, 0).ok());
  drop_audio();
  EXPECT_THAT(log_->songs, ElementsAre(document));
}

TEST_F(PlaySongTest, FailuresAnswerTheirTextClearLoadingAndQueueNothing) {
  struct Case {
    std::string name;
    bool connected;
    std::uint8_t mem_unit;
    std::string answer;
    std::size_t aborts;
  };
  const std::vector<Case> cases = {
      {"no device open", false, 0, "设备未连接", 0},
      {"no slot holds the number", true, 0,
       "device error: download_file: file 77 not found on memUnit 0 (slot iteration hit empty "
       "slot)",
       1},
      // A unit that does not exist is passed to the player as it is, which refuses it.
      {"memory unit 5", true, 5,
       "device error: send_command(0x69, 5, 0): status[0]=0x00 (expected 0x01)", 1},
  };
  // Gives unit 0 a file with another number, so the search for 77 does not run on an empty unit.
  player_.add_file(0, {.name = "D:\\other.mp3"}, core::Bytes(100, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connected_ = c.connected;
    // The player's count runs on across the cases, so each case is judged by its increase.
    const std::size_t aborts_before = player_.aborts();
    const core::Status answer = play_song(*audio_, fetch(), 77, c.mem_unit);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().display(), c.answer);
    EXPECT_EQ(loading_seen_, true);
    EXPECT_FALSE(audio_->playback_state().is_loading);
    EXPECT_EQ(player_.aborts() - aborts_before, c.aborts);
  }
  drop_audio();
  // Not even a stop was sent, so a failed fetch leaves a song that is already playing alone.
  EXPECT_THAT(log_->calls, IsEmpty());
}

TEST_F(PlaySongTest, AClosedAudioThreadIsReportedOnlyAfterTheWholeDownload) {
  audio_.emplace(testing::failing_factory(), clock_);
  // The audio thread closes in its own time; waiting until stop is refused keeps the play below
  // from being queued before that.
  ASSERT_TRUE(testing::eventually([&] { return !audio_->stop().ok(); }));
  const std::uint32_t file_no = player_.add_file(0, {.name = "D:\\a.mp3"}, core::Bytes(20000, 3));
  player_.clear_wire_log();

  const core::Status answer = play_song(*audio_, fetch(), file_no, 0);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().display(), "音频线程已关闭");
  // The fetch ran although the thread was already closed: the command learns of it only when it
  // hands the song over.
  EXPECT_EQ(fetches_, 1);
  EXPECT_EQ(player_.aborts(), 0u);
  EXPECT_EQ(player_.pending_replies(), 0u);  // the download ran to its end
  EXPECT_FALSE(audio_->playback_state().is_loading);
}

}  // namespace
}  // namespace vexan::audio
