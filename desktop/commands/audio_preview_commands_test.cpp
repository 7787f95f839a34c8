/*
 * Runs the audio commands through the command harness with a simulated player and a recording
 * backend, and compares the JSON text the page would get. The manager applies its queue on a
 * thread of its own, so a "null" answer does not yet mean that the backend was reached. The tests
 * therefore poll with `eventually`, or let the harness drop the manager, before they look at what
 * the thread did.
 */
#include "desktop/commands/audio_preview_commands.h"

#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "audio/audio_test_support.h"
#include "testing/command_harness.h"
#include "testing/fake_time.h"

namespace vexan::desktop {
namespace {

using testing::Answer;
using testing::CommandHarness;
using ::testing::ElementsAre;
using vexan::testing::SimPlayer;

// Registering the manager is a step of its own, so that a test can also run the commands without
// one.
class AudioPreviewCommands : public ::testing::Test {
 protected:
  void manage_audio() {
    harness_.host().states().manage(std::make_shared<audio::AudioManager>(
        audio::testing::recording_factory(backend_), core::steady_clock()));
  }

  // Declared before `harness_`, which is given its address, so the player is destroyed after the
  // harness.
  SimPlayer player_;
  CommandHarness harness_{&player_};
  std::shared_ptr<audio::testing::BackendLog> backend_ =
      std::make_shared<audio::testing::BackendLog>();
};

TEST_F(AudioPreviewCommands, WithoutTheManagerEveryCommandNamesTheMissingState) {
  for (const char* command :
       {"play_song", "pause_audio", "resume_audio", "stop_audio", "get_playback_state"}) {
    // The arguments are valid for `play_song`, which leaves the missing state as its only reason
    // to fail.
    const auto answer = harness_.invoke(command, R"({"fileNo":1,"memUnit":0})");
    EXPECT_FALSE(answer.ok) << command;
    EXPECT_EQ(answer.json,
              fmt::format("\"state not managed for field `audioState` on command `{}`. You must "
                          "call `.manage()` before using this command\"",
                          command));
  }
}

TEST_F(AudioPreviewCommands, PlaySongNeedsAConnectedPlayerAndValidArguments) {
  manage_audio();
  // No test step has connected the player, so valid arguments fail at the device, while the call
  // below fails earlier, at its missing key.
  EXPECT_EQ(harness_.invoke("play_song", R"({"fileNo":1,"memUnit":0})").json, "\"设备未连接\"");
  EXPECT_EQ(harness_.invoke("play_song", R"({"memUnit":0})").json,
            "\"invalid args `fileNo` for command `play_song`: command play_song missing required "
            "key fileNo\"");
}

TEST_F(AudioPreviewCommands, APlayedSongReachesTheAudioThreadAndTheControlsFollow) {
  const core::Bytes song(20000, 0x5A);
  const auto file_no = player_.add_file(0, testing::file_info("a"), song);
  ASSERT_TRUE(harness_.connect());
  manage_audio();

  const auto args = fmt::format(R"({{"fileNo":{},"memUnit":0}})", file_no);
  ASSERT_EQ(harness_.invoke("play_song", args).json, "null");
  for (const char* control : {"pause_audio", "resume_audio", "stop_audio"}) {
    EXPECT_EQ(harness_.invoke(control).json, "null") << control;
  }
  // Four entries cover the play and the three controls; reading sooner could miss songs the thread
  // has yet to take.
  ASSERT_TRUE(audio::testing::eventually([&] { return backend_->snapshot().size() >= 4; }));
  const std::lock_guard lock(backend_->mutex);
  ASSERT_EQ(backend_->songs.size(), 1u);
  EXPECT_EQ(backend_->songs.front(), song);

  const auto state = harness_.invoke("get_playback_state");
  ASSERT_TRUE(state.ok);
  EXPECT_EQ(state.json.front(), '{');
}

TEST(AudioControlCommands, ControlsQueueTheirCommandOrAnswerThatTheThreadIsClosed) {
  const std::vector<std::string> controls = {"pause_audio", "resume_audio", "stop_audio"};
  vexan::testing::ManualMonotonicClock clock;
  const auto log = std::make_shared<audio::testing::BackendLog>();
  {
    CommandHarness harness;
    harness.host().states().manage(
        std::make_shared<audio::AudioManager>(audio::testing::recording_factory(log), clock));
    for (const auto& control : controls) {
      EXPECT_EQ(harness.invoke(control), (Answer{true, "null"})) << control;
    }
  }
  // The harness dropped the manager, whose thread applied everything queued before it ended.
  EXPECT_THAT(log->calls, ElementsAre("pause", "resume", "stop"));

  CommandHarness harness;
  // The test keeps its own pointer to this manager, because it has to poll it directly below.
  const auto closed =
      std::make_shared<audio::AudioManager>(audio::testing::failing_factory(), clock);
  harness.host().states().manage(closed);
  // The thread ends at a moment the test cannot know. Waiting until `stop` is refused makes sure
  // that none of the controls below is still accepted.
  ASSERT_TRUE(audio::testing::eventually([&] { return !closed->stop().ok(); }));
  for (const auto& control : controls) {
    EXPECT_EQ(harness.invoke(control), (Answer{false, "\"音频线程已关闭\""})) << control;
  }
  // The state is still answered.
  EXPECT_EQ(
      harness.invoke("get_playback_state"),
      (Answer{true, R"({"is_playing":false,"position":0.0,"duration":0.0,"is_loading":false})"}));
}

TEST(AudioControlCommands, TheStateIsAnsweredAsJsonText) {
  vexan::testing::ManualMonotonicClock clock;
  const auto audio = std::make_shared<audio::AudioManager>(
      audio::testing::recording_factory(std::make_shared<audio::testing::BackendLog>(), 215.0f),
      clock);
  CommandHarness harness;
  harness.host().states().manage(audio);
  ASSERT_TRUE(audio->play(audio::testing::bytes_of("song")).ok());
  ASSERT_TRUE(audio::testing::eventually([&] { return audio->playback_state().is_playing; }));
  // The clock moves only once the song is playing, so the position counts from its start: 12500 ms
  // give 12.5. Moved earlier, the song could start at the later time and the position would stay
  // at 0.
  clock.advance(std::chrono::milliseconds(12500));
  audio->set_loading(true);
  EXPECT_EQ(
      harness.invoke("get_playback_state"),
      (Answer{true, R"({"is_playing":true,"position":12.5,"duration":215.0,"is_loading":true})"}));
}

}  // namespace
}  // namespace vexan::desktop
