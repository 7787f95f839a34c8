/*
 * Opens songs from memory and checks what their decoders report and how many frames they yield.
 * Further tests hand over data that must be declined with a decode error, and a song cut in half
 * that must still open but end early. The songs are made by the shared fixture, so the expected
 * rate, channels and length are known beforehand.
 */
#include "audio/decoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "audio/test_songs.h"

namespace vexan::audio {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Decodes a whole song; answers the frames it yielded.
std::size_t decode_all(Decoder& decoder) {
  // Sized to 1000 whole frames, because read() takes a whole number of frames.
  std::vector<float> buffer(1000 * static_cast<std::size_t>(decoder.channels()));
  std::size_t samples = 0;
  while (const std::size_t got = decoder.read(buffer)) samples += got;
  return samples / static_cast<std::size_t>(decoder.channels());
}

class DecoderTest : public testing::SongFiles {};

// One row of the format test: `make` builds the song from the fixture when its case runs, and the
// other fields say what the decoder must answer.
struct FormatCase {
  std::string name;
  std::function<core::Bytes(DecoderTest&)> make;
  int rate;
  int channels;
  double seconds;
};

TEST_F(DecoderTest, EachPreviewFormatIsDecodedFromMemory) {
  const std::vector<FormatCase> cases = {
      {"WAV", [](DecoderTest& t) { return t.wav(22050, 1, 1); }, 22050, 1, 1.0},
      {"FLAC", [](DecoderTest& t) { return t.flac(44100, 2, 2.5); }, 44100, 2, 2.5},
      {"Ogg Vorbis", [](DecoderTest& t) { return t.ogg_vorbis(48000, 2, 0.5); }, 48000, 2, 0.5},
      {"MP3", [](DecoderTest& t) { return t.mp3(44100, 2, 1); }, 44100, 2, 1.0},
      {"MP3 behind an ID3v2 tag", [](DecoderTest& t) { return t.tagged_mp3(32000, 1, 1); }, 32000,
       1, 1.0},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoder = open_decoder(c.make(*this));
    ASSERT_TRUE(decoder) << decoder.error().display();
    EXPECT_EQ(decoder.value()->sample_rate(), c.rate);
    EXPECT_EQ(decoder.value()->channels(), c.channels);
    // The cast drops the fraction, as durations are whole seconds: 2.5 becomes 2 and 0.5 becomes
    // 0.
    EXPECT_EQ(decoder.value()->duration_secs(), static_cast<std::uint32_t>(c.seconds));
    EXPECT_EQ(decoder.value()->mpeg(), c.name.starts_with("MP3"));
    // MP3 adds encoder delay and padding of a few frames.
    const double frames = static_cast<double>(decode_all(*decoder.value()));
    EXPECT_NEAR(frames / c.rate, c.seconds, 0.1);
  }
}

TEST_F(DecoderTest, DataThatNoDecoderAcceptsIsADecodeError) {
  core::Bytes truncated_wav = wav(8000, 1, 1);
  // Twenty bytes are fewer than the 44 that a plain PCM WAV file needs before its first sample.
  truncated_wav.resize(20);
  // libsndfile refuses it on its own error path, which keeps memory we cannot free.
  core::Bytes truncated_ogg = ogg_vorbis(44100, 2, 0.5);
  // The first page of an Ogg Vorbis stream takes 27 + 1 + 30 = 58 bytes and holds only the
  // identification header, so the comment and setup headers are cut off.
  truncated_ogg.resize(58);
  const std::vector<std::pair<std::string, core::Bytes>> cases = {
      {"empty", {}},
      {"text", core::testing::bytes_of("this is a playlist, not a song\n")},
      {"truncated WAV header", truncated_wav},
      {"Ogg Vorbis cut inside its headers", truncated_ogg},
      {"AIFF, a format the preview does not play",
       sndfile_song(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 8000, 1, 0.1)},
      {"zeros", core::Bytes(5000, 0)},
  };
  for (const auto& [name, song] : cases) {
    SCOPED_TRACE(name);
    const auto decoder = open_decoder(song);
    ASSERT_FALSE(decoder);
    EXPECT_EQ(decoder.error().kind(), AudioError::Kind::Decode);
    EXPECT_THAT(decoder.error().display(), StartsWith("decode error: "));
  }
  EXPECT_THAT(open_decoder(core::testing::bytes_of("hello")).error().text(),
              HasSubstr("not a WAV, FLAC, Ogg Vorbis or MP3 song"));
}

TEST_F(DecoderTest, ADamagedSongEndsEarlyInsteadOfFailing) {
  core::Bytes song = flac(44100, 1, 1.0);
  // The first half keeps the headers, so opening succeeds and the loss shows only while reading.
  song.resize(song.size() / 2);
  auto decoder = open_decoder(song);
  ASSERT_TRUE(decoder) << decoder.error().display();
  EXPECT_LT(decode_all(*decoder.value()), 44100u);
}

}  // namespace
}  // namespace vexan::audio
