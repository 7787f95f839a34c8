/*
 * Feeds commands straight to apply_command on the test's own thread, then checks the calls the
 * backend recorded and the state read back. No queue or second thread takes part and time moves
 * only through wait, so each expected position is exact arithmetic on the waits.
 */
#include "audio/apply_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "testing/log_capture.h"

namespace vexan::audio {
namespace {

using std::chrono::seconds;
using ::testing::ElementsAre;

// The audio thread's steps, applied one by one with a clock moved by hand.
class ApplyCommandTest : public ::testing::Test {
 protected:
  void run(AudioCommand command) { apply_command(std::move(command), backend_, values_, clock_); }
  PlaybackState state() const { return values_.read(clock_); }
  void wait(std::chrono::nanoseconds time) { clock_.advance(time); }

  // Declared before the backend, which is built from it; members are initialised in the order they
  // are declared.
  std::shared_ptr<testing::BackendLog> log_ = std::make_shared<testing::BackendLog>();
  testing::RecordingBackend backend_{log_, 215.0f};
  testing::ManualMonotonicClock clock_;
  PlaybackValues values_;
};

// The fields are playing, position in seconds, duration in seconds and loading.
constexpr PlaybackState kIdle{false, 0.0f, 0.0f, false};

TEST_F(ApplyCommandTest, PlayStopsTheOldSongAndCountsFromZero) {
  EXPECT_EQ(state(), kIdle);
  run(AudioCommand::play(testing::bytes_of("song")));
  // The stop is recorded even for the first song, because go_idle runs before each start.
  EXPECT_THAT(log_->snapshot(), ElementsAre("stop", "play"));
  EXPECT_EQ(log_->songs.at(0), testing::bytes_of("song"));
  EXPECT_EQ(state(), (PlaybackState{true, 0.0f, 215.0f, false}));
  wait(seconds(10));
  EXPECT_EQ(state(), (PlaybackState{true, 10.0f, 215.0f, false}));
}

TEST_F(ApplyCommandTest, PauseKeepsThePositionAndResumeCountsOnFromIt) {
  run(AudioCommand::play(testing::bytes_of("song")));
  wait(seconds(10));
  run(AudioCommand::pause());
  wait(seconds(5));
  // The 5 s after the pause do not count: the pause added 10 s and took the start away.
  EXPECT_EQ(state(), (PlaybackState{false, 10.0f, 215.0f, false}));
  // A second pause adds nothing.
  run(AudioCommand::pause());
  EXPECT_EQ(state().position, 10.0f);
  run(AudioCommand::resume());
  wait(std::chrono::milliseconds(2500));
  // 10 s gathered by the first pause plus 2.5 s since the resume.
  EXPECT_EQ(state(), (PlaybackState{true, 12.5f, 215.0f, false}));
  EXPECT_THAT(log_->snapshot(), ElementsAre("stop", "play", "pause", "pause", "resume"));
}

TEST_F(ApplyCommandTest, StopGoesIdleAndKeepsTheDuration) {
  run(AudioCommand::play(testing::bytes_of("song")));
  wait(seconds(3));
  run(AudioCommand::stop());
  wait(seconds(3));
  // go_idle resets the position and the start but does not touch the duration, so 215 stays.
  EXPECT_EQ(state(), (PlaybackState{false, 0.0f, 215.0f, false}));
}

TEST_F(ApplyCommandTest, ASongThatCannotBeDecodedIsLoggedAndLeavesThePreviewIdle) {
  run(AudioCommand::play(testing::bytes_of("song")));
  wait(seconds(4));
  const vexan::testing::LogCapture capture;
  // The recording backend answers a Decode error for songs that begin with "bad".
  run(AudioCommand::play(testing::bytes_of("bad bytes")));
  wait(seconds(4));
  // The old song was stopped before the attempt; the duration is the old song's.
  EXPECT_THAT(log_->snapshot(), ElementsAre("stop", "play", "stop", "play"));
  EXPECT_EQ(state(), (PlaybackState{false, 0.0f, 215.0f, false}));
  EXPECT_THAT(capture.records("vexan_audio::manager"),
              ElementsAre(vexan::testing::LogRecord{
                  "vexan_audio::manager", spdlog::level::err,
                  "播放失败: decode error: no decoder accepts the data"}));
}

TEST_F(ApplyCommandTest, ResumeWithNothingLoadedCountsUpFromZero) {
  run(AudioCommand::resume());
  wait(seconds(2));
  // A resume sets the start and the playing flag without asking whether a song is loaded, so 2 s
  // are counted against a duration still at 0.
  EXPECT_EQ(state(), (PlaybackState{true, 2.0f, 0.0f, false}));
}

TEST_F(ApplyCommandTest, ResumeWhilePlayingFallsBackToTheTimeGatheredByPauses) {
  run(AudioCommand::play(testing::bytes_of("song")));
  wait(seconds(7));
  run(AudioCommand::resume());
  // The resume replaced the start with the current time, and only a pause adds to position_ms, so
  // the reading is 0 and not 7.
  EXPECT_EQ(state().position, 0.0f);

  wait(seconds(3));
  run(AudioCommand::pause());
  run(AudioCommand::resume());
  wait(seconds(2));
  run(AudioCommand::resume());
  // The pause gathered the 3 s since the resume before it; the later 2 s were still uncounted when
  // the last resume set a new start.
  EXPECT_EQ(state().position, 3.0f);
}

TEST_F(ApplyCommandTest, NothingWatchesForTheEndOfTheSong) {
  run(AudioCommand::play(testing::bytes_of("song")));
  wait(seconds(300));
  const PlaybackState after = state();
  // Only commands change the playing flag, so 300 s into a 215 s song it is still set.
  EXPECT_TRUE(after.is_playing);
  EXPECT_GT(after.position, after.duration);
}

}  // namespace
}  // namespace vexan::audio
