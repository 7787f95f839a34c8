/*
 * Feeds a sink with sounds that count upwards and pulls samples as the output would, all on one
 * thread. The numbers pulled show which sound played and how far it had got, while zeros stand for
 * silence.
 */
#include "audio/playback_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace vexan::audio {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Eq;

// A sound of `length` samples counting up from `first`, so the output shows which sound
// played and from where.
class CountingSound final : public SoundSource {
 public:
  CountingSound(float first, std::size_t length) : next_(first), left_(length) {}
  std::size_t read(std::span<float> samples) override {
    // Once `left_` is down to 0 the answer is 0, which the sink takes as the end of the sound.
    const std::size_t count = std::min(samples.size(), left_);
    for (std::size_t i = 0; i < count; ++i) samples[i] = next_++;
    left_ -= count;
    return count;
  }

 private:
  float next_;
  std::size_t left_;
};

// Prefilled with -1, which none of the sounds here produces, so a sample that fill() left
// untouched cannot pass for silence.
std::vector<float> pull(PlaybackSink& sink, std::size_t count) {
  std::vector<float> samples(count, -1.0f);
  sink.fill(samples);
  return samples;
}

TEST(PlaybackSinkTest, ANewSinkIsEmptyUnpausedAndSilent) {
  PlaybackSink sink;
  EXPECT_TRUE(sink.empty());
  EXPECT_FALSE(sink.paused());
  EXPECT_THAT(pull(sink, 4), Each(Eq(0.0f)));
}

TEST(PlaybackSinkTest, QueuedSoundsPlayOneAfterAnotherThenSilence) {
  PlaybackSink sink;
  sink.append(std::make_unique<CountingSound>(1.0f, 3));
  sink.append(std::make_unique<CountingSound>(10.0f, 2));
  EXPECT_THAT(pull(sink, 4), ElementsAre(1, 2, 3, 10));
  // After the 11 the sound answers 0 within this same pull, so it has already left the queue when
  // empty() is asked.
  EXPECT_THAT(pull(sink, 3), ElementsAre(11, 0, 0));
  EXPECT_TRUE(sink.empty());
  // A sound that has played out leaves the sink empty and not paused.
  EXPECT_FALSE(sink.paused());
}

TEST(PlaybackSinkTest, PauseSilencesAndResumeContinuesWhereItStopped) {
  PlaybackSink sink;
  sink.append(std::make_unique<CountingSound>(1.0f, 10));
  EXPECT_THAT(pull(sink, 2), ElementsAre(1, 2));
  sink.set_paused(true);
  // A paused sink does not read its sound, so 3 and 4 are still to come after the resume.
  EXPECT_THAT(pull(sink, 3), Each(Eq(0.0f)));
  sink.set_paused(false);
  EXPECT_THAT(pull(sink, 2), ElementsAre(3, 4));
}

TEST(PlaybackSinkTest, ClearDropsEverythingAndLeavesThePausedSinkSilentAfterResume) {
  PlaybackSink sink;
  sink.append(std::make_unique<CountingSound>(1.0f, 10));
  sink.append(std::make_unique<CountingSound>(20.0f, 10));
  // One sample is pulled first, so that clear() meets a sound in mid-play as well as one still
  // waiting.
  EXPECT_THAT(pull(sink, 1), ElementsAre(1));
  sink.clear();
  EXPECT_TRUE(sink.empty());
  EXPECT_TRUE(sink.paused());
  // With the pause lifted, silence can come only from the emptied queue.
  sink.set_paused(false);
  EXPECT_THAT(pull(sink, 3), Each(Eq(0.0f)));
}

TEST(PlaybackSinkTest, ReplaceStartsTheNewSoundFromItsStartWithNothingOfTheOldOne) {
  PlaybackSink sink;
  sink.append(std::make_unique<CountingSound>(1.0f, 10));
  // Paused beforehand to show that replace() lifts the pause by itself.
  sink.set_paused(true);
  EXPECT_THAT(pull(sink, 2), Each(Eq(0.0f)));
  sink.replace(std::make_unique<CountingSound>(100.0f, 3));
  EXPECT_FALSE(sink.paused());
  EXPECT_THAT(pull(sink, 5), ElementsAreArray({100.0f, 101.0f, 102.0f, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace vexan::audio
