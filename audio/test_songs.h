#pragma once

// Test support: small songs in each preview format, made in a temporary folder: WAV written
// by hand, FLAC and Ogg Vorbis by libsndfile's writer, MP3 by `lame` (the fixture skips the
// test when lame is missing).

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/id3/id3_test_tag.h"
#include "core/mp3/encoded_song_fixture.h"

namespace vexan::audio::testing {

class SongFiles : public core::testing::EncodedSongFixture {
 public:
  core::Bytes wav(std::uint32_t rate, std::uint16_t channels, std::uint32_t seconds) {
    const auto path = dir_ / "tone.wav";
    core::testing::write_tone_wav(path, rate, channels, seconds);
    return core::testing::read_whole_file(path);
  }

  // `format` is a libsndfile format such as SF_FORMAT_FLAC | SF_FORMAT_PCM_16.
  core::Bytes sndfile_song(int format, int rate, int channels, double seconds) {
    const auto path = dir_ / "tone.snd";
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file == nullptr) return {};
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
      const float value = 0.3f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 *
                                                             static_cast<double>(i) / rate));
      for (int c = 0; c < channels; ++c) samples[i * channels + c] = value;
    }
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    return core::testing::read_whole_file(path);
  }

  core::Bytes flac(int rate, int channels, double seconds) {
    return sndfile_song(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, rate, channels, seconds);
  }
  core::Bytes ogg_vorbis(int rate, int channels, double seconds) {
    return sndfile_song(SF_FORMAT_OGG | SF_FORMAT_VORBIS, rate, channels, seconds);
  }

  core::Bytes mp3(std::uint32_t rate, std::uint16_t channels, std::uint32_t seconds) {
    return core::testing::read_whole_file(encode(
        "tone", rate, channels, seconds, channels == 1 ? 64 : 128, channels == 1 ? 'm' : 's'));
  }

  // The MP3 behind an ID3v2 tag with a title.
  core::Bytes tagged_mp3(std::uint32_t rate, std::uint16_t channels, std::uint32_t seconds) {
    core::Bytes song = core::testing::id3_tag(
        {core::testing::id3_frame("TIT2", core::testing::utf8_text("A title"))}, 512);
    const core::Bytes audio = mp3(rate, channels, seconds);
    song.insert(song.end(), audio.begin(), audio.end());
    return song;
  }
};

}  // namespace vexan::audio::testing
