/*
 * Runs generated songs through decoder and converter and checks the length, frame alignment and
 * loudness of the result.
 */
#include "audio/converted_source.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/test_songs.h"

namespace vexan::audio {
namespace {

class ConvertedSourceTest : public testing::SongFiles {};

struct Conversion {
  std::uint32_t song_rate;
  std::uint16_t song_channels;
  OutputFormat output;
};

TEST_F(ConvertedSourceTest, ASongComesOutAtTheOutputsRateAndChannelsWithItsLength) {
  // The cases cover upsampling with mono to stereo, an unchanged format, a downmix at the same
  // rate, and stereo to six channels at twelve times the rate.
  const std::vector<Conversion> cases = {
      {22050, 1, {.channels = 2, .sample_rate = 48000}},
      {48000, 2, {.channels = 2, .sample_rate = 48000}},
      {44100, 2, {.channels = 1, .sample_rate = 44100}},
      {8000, 2, {.channels = 6, .sample_rate = 96000}},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.song_rate << " Hz x" << c.song_channels << " -> "
                                      << c.output.sample_rate << " Hz x" << c.output.channels);
    auto decoder = open_decoder(wav(c.song_rate, c.song_channels, 1));
    ASSERT_TRUE(decoder);
    auto source = make_converted_source(std::move(decoder).value(), c.output);
    ASSERT_TRUE(source) << source.error().display();

    // Pulled in callback-sized pieces as the output does.
    std::vector<float> buffer(1024 * static_cast<std::size_t>(c.output.channels));
    std::size_t samples = 0;
    float loudest = 0.0f;
    while (const std::size_t got = source.value()->read(buffer)) {
      // A read that stopped inside a frame would shift the channels of the next buffer.
      EXPECT_EQ(got % static_cast<std::size_t>(c.output.channels), 0u);
      for (std::size_t i = 0; i < got; ++i) loudest = std::max(loudest, std::abs(buffer[i]));
      samples += got;
    }
    const double seconds = static_cast<double>(samples) / c.output.channels / c.output.sample_rate;
    // At 48000 Hz the tolerance is 480 frames. Were the 512 frames of silent tail to come out in
    // the 8000 Hz case, they would add 0.064 seconds and fail this.
    EXPECT_NEAR(seconds, 1.0, 0.01);
    EXPECT_GT(loudest, 0.1f);  // the tone is there, not silence
  }
}

}  // namespace
}  // namespace vexan::audio
