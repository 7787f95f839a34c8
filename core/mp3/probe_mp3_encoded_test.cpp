#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/mp3/encoded_song_fixture.h"
#include "core/mp3/holds_mpeg_audio.h"
#include "core/mp3/probe_mp3.h"

namespace vexan::core {
namespace {

using testing::command_output;
using testing::read_whole_file;
using testing::run_quietly;
using testing::shell_quoted;
using testing::tool_available;

class ProbeEncodedSongs : public testing::EncodedSongFixture {};

TEST_F(ProbeEncodedSongs, AgreesWithWhatLameWrote) {
  struct Case {
    std::uint32_t rate;
    std::uint16_t channels;
    std::uint32_t seconds, kbps;
    char mode;
    Mp3Info expected;
  };
  const Case cases[] = {
      {44100, 2, 3, 128, 's', {1, 3, 44100, 128, 3, 2}},
      {44100, 2, 2, 192, 'j', {1, 2, 44100, 192, 3, 2}},
      {44100, 1, 4, 64, 'm', {1, 4, 44100, 64, 3, 1}},
      {48000, 2, 2, 320, 's', {1, 2, 48000, 320, 3, 2}},
      {32000, 1, 3, 48, 'm', {1, 3, 32000, 48, 3, 1}},
      // MPEG-2 and MPEG-2.5 Layer III.
      {22050, 2, 3, 64, 's', {1, 3, 22050, 64, 3, 2}},
      {16000, 1, 5, 32, 'm', {1, 5, 16000, 32, 3, 1}},
      {8000, 1, 3, 16, 'm', {1, 3, 8000, 16, 3, 1}},
  };
  int index = 0;
  for (const auto& c : cases) {
    const auto path =
        encode("song" + std::to_string(index++), c.rate, c.channels, c.seconds, c.kbps, c.mode);
    EXPECT_EQ(probe_mp3(read_whole_file(path)), c.expected) << path;
  }
}

TEST_F(ProbeEncodedSongs, SkipsTheTagThatTaggersWrite) {
  const auto path = encode("tagged", 44100, 2, 3, 128, 's');
  const auto untagged = probe_mp3(read_whole_file(path));
  std::vector<std::pair<std::string, std::string>> taggers;
  if (tool_available("mid3v2")) {
    taggers.emplace_back("mid3v2", "mid3v2 -t 'A title' -a Artist " + shell_quoted(path.string()));
  }
  if (tool_available("eyeD3")) {
    taggers.emplace_back("eyeD3",
                         "eyeD3 --encoding utf16 -t 'Other title' " + shell_quoted(path.string()));
  }
  if (run_quietly("/usr/bin/python3 -c 'import mutagen'")) {
    // A large tag: a 1.5 MB picture of seeded random bytes, rich in header-like groups.
    taggers.emplace_back(
        "mutagen, large picture",
        "/usr/bin/python3 -c 'import random, sys, mutagen.id3 as id3; random.seed(3); "
        "t = id3.ID3(); t.add(id3.APIC(encoding=3, mime=\"image/jpeg\", type=3, desc=\"c\", "
        "data=random.randbytes(1500000))); t.save(sys.argv[1])' " +
            shell_quoted(path.string()));
  }
  if (taggers.empty()) GTEST_SKIP() << "neither mid3v2 nor eyeD3 is installed";
  for (const auto& [tool, command] : taggers) {
    ASSERT_TRUE(run_quietly(command)) << command;
    const auto data = read_whole_file(path);
    ASSERT_EQ(data[0], 'I') << tool;
    EXPECT_EQ(probe_mp3(data), untagged) << tool;
  }
}

// What ffprobe says of the audio stream: sample rate and bit rate in bits per second.
std::optional<std::pair<std::uint32_t, std::uint32_t>> ffprobe_rates(
    const std::filesystem::path& path) {
  const auto out = command_output(
      "ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,bit_rate -of "
      "csv=p=0 " +
      shell_quoted(path.string()));
  unsigned rate = 0, bits = 0;
  if (!out || std::sscanf(out->c_str(), "%u,%u", &rate, &bits) != 2) return std::nullopt;
  return std::pair{rate, bits};
}

TEST_F(ProbeEncodedSongs, BitRateAgreesWithFfprobeForConstantAndVariableRates) {
  if (!tool_available("sox") || !tool_available("ffprobe")) {
    GTEST_SKIP() << "sox or ffprobe is not installed";
  }
  const char* const options[] = {"--cbr -b 128", "-V0", "-V9", "-V0 --resample 22.05",
                                 "-V9 --resample 22.05"};
  int index = 0;
  for (const char* lame_options : options) {
    const auto path = encode_with("vbr" + std::to_string(index++), lame_options);
    const auto expected = ffprobe_rates(path);
    ASSERT_TRUE(expected) << lame_options;
    const Mp3Info info = probe_mp3(read_whole_file(path));
    EXPECT_EQ(info.found, 1u) << lame_options;
    EXPECT_EQ(info.sample_rate, expected->first) << lame_options;
    EXPECT_NEAR(double(info.bitrate), expected->second / 1000.0, 2.0) << lame_options;
    EXPECT_EQ(info.duration, 6u) << lame_options;
  }
}

// Bytes ahead of the first frame that look like a frame header (here MPEG-2.5 Layer II at
// 8000 Hz, 40 kbps) must not be taken for the song's first frame.
TEST_F(ProbeEncodedSongs, JunkAheadOfTheAudioDoesNotDecideTheAnswer) {
  const auto path = encode("junk", 44100, 2, 3, 128, 's');
  const auto clean = read_whole_file(path);
  std::vector<std::uint8_t> song{'j', 'u', 'n', 'k', 0xFF, 0xE5, 0x58, 0x00};
  song.resize(700, 0x55);
  song.insert(song.end(), clean.begin(), clean.end());
  const Mp3Info info = probe_mp3(song);
  EXPECT_EQ(info, probe_mp3(clean));
  EXPECT_EQ(info, (Mp3Info{1, 3, 44100, 128, 3, 2}));
}

// Free-format MP3 frames carry no bit rate in their headers, so the scan cannot step through
// them; a header-like group of bytes in their audio that nothing follows is not a frame.
TEST_F(ProbeEncodedSongs, FreeFormatFramesAreNotMisreadAsAnotherStream) {
  if (!tool_available("sox")) GTEST_SKIP() << "sox is not installed";
  const std::pair<const char*, const char*> cases[] = {
      {"sine 440", "320"}, {"square 220", "96"}, {"whitenoise", "400"}, {"pinknoise", "400"}};
  int index = 0;
  for (const auto& [signal, kbps] : cases) {
    const auto wav = dir_ / fmt::format("free{}.wav", index);
    const auto mp3 = dir_ / fmt::format("free{}.mp3", index++);
    // -R: the same noise on every run.
    const std::string synth =
        "sox -R -n -r 44100 -c 2 " + shell_quoted(wav.string()) + " synth 6 " + signal + " vol 0.6";
    ASSERT_TRUE(run_quietly(synth)) << synth;
    const std::string lame = "lame --quiet --freeformat -b " + std::string(kbps) + " " +
                             shell_quoted(wav.string()) + " " + shell_quoted(mp3.string());
    ASSERT_TRUE(run_quietly(lame)) << lame;
    const auto data = read_whole_file(mp3);
    ASSERT_GT(data.size(), 4u);
    ASSERT_EQ(data[2] >> 4, 0) << "not a free-format header";
    EXPECT_EQ(probe_mp3(data).found, 0u) << signal << " at " << kbps;
  }
}

// WAV, FLAC, Ogg Vorbis and M4A files of tones and noise hold header-like byte groups; none is
// followed by another frame, so none is taken for MPEG audio.
TEST_F(ProbeEncodedSongs, OtherAudioFormatsAreNotTakenForMpeg) {
  if (!tool_available("sox") || !tool_available("ffmpeg")) {
    GTEST_SKIP() << "sox or ffmpeg is not installed";
  }
  const char* const signals[] = {"sine 440",   "pinknoise",      "whitenoise",
                                 "square 220", "sine 1000-3000", "brownnoise"};
  int made = 0;
  for (const char* signal : signals) {
    for (const char* rate : {"44100", "22050"}) {
      const auto wav = dir_ / fmt::format("s{}.wav", made);
      const std::string synth = "sox -R -n -r " + std::string(rate) + " -c 2 " +
                                shell_quoted(wav.string()) + " synth 2 " + signal + " vol 0.6";
      ASSERT_TRUE(run_quietly(synth)) << synth;
      std::vector<std::filesystem::path> files = {wav};
      for (const char* ext : {"flac", "ogg"}) {
        files.push_back(dir_ / fmt::format("s{}.{}", made, ext));
        const std::string convert =
            "sox -R " + shell_quoted(wav.string()) + " " + shell_quoted(files.back().string());
        ASSERT_TRUE(run_quietly(convert)) << convert;
      }
      files.push_back(dir_ / fmt::format("s{}.m4a", made));
      const std::string aac = "ffmpeg -v error -y -i " + shell_quoted(wav.string()) +
                              " -c:a aac -b:a 128k " + shell_quoted(files.back().string());
      ASSERT_TRUE(run_quietly(aac)) << aac;
      for (const auto& file : files) {
        EXPECT_EQ(probe_mp3(read_whole_file(file)).found, 0u) << file.filename();
      }
      ++made;
    }
  }
}

// ffmpeg's AAC (ADTS and M4A), ALAC (M4A and CAF), Opus (Ogg and WebM), FLAC and Ogg Vorbis,
// and WAV, of tones and noise,
// some after a long silence, each named .mp3 as a user might: now and then header-like byte
// groups in them point at one another, so a header is believed only when the next two agree
// with it, and a file that opens as another format is not searched at all. None of them, nor a
// text file, holds MPEG audio.
TEST_F(ProbeEncodedSongs, OtherFilesNamedMp3HoldNoMpegAudio) {
  if (!tool_available("sox") || !tool_available("ffmpeg")) {
    GTEST_SKIP() << "sox or ffmpeg is not installed";
  }
  auto files = encode_every_other_format();
  files.push_back(dir_ / "q08_corrupt.mp3");
  std::ofstream(files.back()) << "This file is corrupt.\n" << std::string(20000, 'x') << "\n";
  for (const auto& file : files) {
    const auto data = read_whole_file(file);
    ASSERT_GT(data.size(), 1000u) << file.filename();
    EXPECT_EQ(probe_mp3(data).found, 0u) << file.filename();
    EXPECT_FALSE(holds_mpeg_audio(data)) << file.filename();
  }
}

}  // namespace
}  // namespace vexan::core
