#include "audio/audio_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "testing/log_capture.h"

namespace vexan::audio {
namespace {

using ::testing::ElementsAre;

TEST(AudioManagerTest, CommandsReachTheThreadInOrderAndItEndsWhenTheManagerIsDropped) {
  const auto log = std::make_shared<testing::BackendLog>();
  testing::ManualMonotonicClock clock;
  {
    AudioManager manager(testing::recording_factory(log), clock);
    // Nothing is queued yet, so this holds whether or not the thread has made its backend.
    EXPECT_EQ(manager.playback_state(), (PlaybackState{false, 0.0f, 0.0f, false}));
    ASSERT_TRUE(manager.play(testing::bytes_of("first")).ok());
    ASSERT_TRUE(manager.pause().ok());
    ASSERT_TRUE(manager.resume().ok());
    ASSERT_TRUE(manager.stop().ok());
    ASSERT_TRUE(manager.play(testing::bytes_of("second")).ok());
  }
  // Dropping the manager let the thread apply what was queued, then destroy the backend.
  const std::lock_guard lock(log->mutex);
  EXPECT_TRUE(log->destroyed);
  // The backend reads the name in its constructor, which shows that the factory ran on the audio
  // thread after the thread was named.
  EXPECT_EQ(log->thread_name, "vexan-audio");
  // Five commands give seven calls: each play brings its own stop, so the explicit stop and the
  // second song's stop stand side by side.
  EXPECT_THAT(log->calls, ElementsAre("stop", "play", "pause", "resume", "stop", "stop", "play"));
  EXPECT_THAT(log->songs, ElementsAre(testing::bytes_of("first"), testing::bytes_of("second")));
}

TEST(AudioManagerTest, TheStateFollowsWhatTheThreadApplied) {
  const auto log = std::make_shared<testing::BackendLog>();
  testing::ManualMonotonicClock clock;
  AudioManager manager(testing::recording_factory(log, 61.5f), clock);
  ASSERT_TRUE(manager.play(testing::bytes_of("song")).ok());
  // The clock may move only after this. Were it advanced before the thread took the start time,
  // the position would read 0 and not 2.
  ASSERT_TRUE(testing::eventually([&] { return manager.playback_state().is_playing; }));
  clock.advance(std::chrono::seconds(2));
  EXPECT_EQ(manager.playback_state(), (PlaybackState{true, 2.0f, 61.5f, false}));

  // The flag bypasses the queue, so it can be checked at once without polling.
  manager.set_loading(true);
  EXPECT_TRUE(manager.playback_state().is_loading);
  manager.set_loading(false);
  EXPECT_FALSE(manager.playback_state().is_loading);
}

TEST(AudioManagerTest, WithoutAnAudioOutputTheControlsAnswerThatTheThreadIsClosed) {
  const vexan::testing::LogCapture capture;
  testing::ManualMonotonicClock clock;
  AudioManager manager(testing::failing_factory(), clock);
  // A stop sent before the thread gives up may still be accepted, so this polls until one is
  // refused; from then on the receiver is gone for good.
  ASSERT_TRUE(testing::eventually([&] { return !manager.stop().ok(); }));

  const std::vector<std::pair<std::string, std::function<core::Status()>>> controls = {
      {"play", [&] { return manager.play(testing::bytes_of("song")); }},
      {"pause", [&] { return manager.pause(); }},
      {"resume", [&] { return manager.resume(); }},
      {"stop", [&] { return manager.stop(); }},
  };
  for (const auto& [name, control] : controls) {
    SCOPED_TRACE(name);
    const core::Status status = control();
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().display(), "音频线程已关闭");
  }
  manager.set_loading(true);
  // Loading is the only value that changed, as no command was ever applied.
  EXPECT_EQ(manager.playback_state(), (PlaybackState{false, 0.0f, 0.0f, true}));
  // The loop logs before it drops its receiver, so a refused control means the record is already
  // there.
  EXPECT_THAT(capture.records("vexan_audio::manager"),
              ElementsAre(vexan::testing::LogRecord{
                  "vexan_audio::manager", spdlog::level::err,
                  "音频线程启动失败: playback error: no audio output device"}));
}

TEST(AudioManagerTest, AThrowingBackendNeverEndsTheProcess) {
  const vexan::testing::LogCapture capture;
  testing::ManualMonotonicClock clock;
  // The exception leaves the factory itself, so it is caught during start-up, before the loop
  // takes any command.
  AudioManager manager(
      []() -> AudioResult<std::unique_ptr<AudioBackend>> { throw std::bad_alloc(); }, clock);
  ASSERT_TRUE(testing::eventually([&] { return !manager.stop().ok(); }));
  EXPECT_THAT(
      capture.records("vexan_audio::manager"),
      ElementsAre(vexan::testing::LogRecord{"vexan_audio::manager", spdlog::level::err,
                                            "音频线程启动失败: playback error: std::bad_alloc"}));
}

TEST(AudioManagerTest, AFailedCommandIsLoggedAndTheThreadGoesOn) {
  const vexan::testing::LogCapture capture;
  const auto log = std::make_shared<testing::BackendLog>();
  testing::ManualMonotonicClock clock;
  {
    AudioManager manager(testing::recording_factory(log), clock);
    // The recording backend notes this call and then throws, which skips the error path in
    // start_song and lands in the loop's own catch.
    ASSERT_TRUE(manager.play(testing::bytes_of("throw")).ok());
    ASSERT_TRUE(manager.play(testing::bytes_of("next")).ok());
  }
  // The first pair belongs to the command that threw, the second to the one applied after it.
  EXPECT_THAT(log->snapshot(), ElementsAre("stop", "play", "stop", "play"));
  EXPECT_THAT(capture.records("vexan_audio::manager"),
              ElementsAre(vexan::testing::LogRecord{"vexan_audio::manager", spdlog::level::err,
                                                    "播放失败: std::bad_alloc"}));
}

}  // namespace
}  // namespace vexan::audio
