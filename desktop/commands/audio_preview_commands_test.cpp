#include "desktop/commands/audio_preview_commands.h"

#include <memory>

#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "audio/audio_test_support.h"
#include "desktop/testing_harness.h"

namespace vexan::desktop {
namespace {

using testing::CommandHarness;
using vexan::testing::SimPlayer;

class AudioPreviewCommands : public ::testing::Test {
 protected:
  void manage_audio() {
    harness_.host().states().manage(std::make_shared<audio::AudioManager>(
        audio::testing::recording_factory(backend_), core::steady_clock()));
  }

  SimPlayer player_;
  CommandHarness harness_{&player_};
  std::shared_ptr<audio::testing::BackendLog> backend_ =
      std::make_shared<audio::testing::BackendLog>();
};

TEST_F(AudioPreviewCommands, WithoutTheManagerEveryCommandNamesTheMissingState) {
  for (const char* command :
       {"play_song", "pause_audio", "resume_audio", "stop_audio", "get_playback_state"}) {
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
  ASSERT_TRUE(audio::testing::eventually([&] { return backend_->snapshot().size() >= 4; }));
  const std::lock_guard lock(backend_->mutex);
  ASSERT_EQ(backend_->songs.size(), 1u);
  EXPECT_EQ(backend_->songs.front(), song);

  const auto state = harness_.invoke("get_playback_state");
  ASSERT_TRUE(state.ok);
  EXPECT_EQ(state.json.front(), '{');
}

}  // namespace
}  // namespace vexan::desktop
