#pragma once

// Test support: real MP3 files made by `lame` and tagged by `mid3v2` or `eyeD3` in a
// temporary folder. Tests skip themselves when a tool is missing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace vexan::core::testing {

inline bool tool_available(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Wraps a text in single quotes for the shell; the texts here are the tests' own.
inline std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

inline bool run_quietly(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// What a command prints on standard output, or nothing when it fails.
inline std::optional<std::string> command_output(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"),
                                             pclose);
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[256];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  if (pclose(pipe.release()) != 0) return std::nullopt;
  return out;
}

inline std::vector<std::uint8_t> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 16-bit PCM WAV of a 440 Hz tone.
inline void write_tone_wav(const std::filesystem::path& path, std::uint32_t rate,
                           std::uint16_t channels, std::uint32_t seconds) {
  const std::uint32_t frames = rate * seconds;
  const std::uint32_t data_size = frames * channels * 2;
  std::vector<std::uint8_t> wav;
  const auto put = [&wav](std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) wav.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  const auto put_text = [&wav](const char* text) { wav.insert(wav.end(), text, text + 4); };
  put_text("RIFF");
  put(36 + data_size, 4);
  put_text("WAVE");
  put_text("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(channels, 2);
  put(rate, 4);
  put(rate * channels * 2, 4);
  put(channels * 2u, 2);
  put(16, 2);
  put_text("data");
  put(data_size, 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const double phase = 2.0 * std::numbers::pi * 440.0 * i / rate;
    const auto sample = static_cast<std::int16_t>(8000.0 * std::sin(phase));
    for (std::uint16_t c = 0; c < channels; ++c) put(static_cast<std::uint16_t>(sample), 2);
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
}

// Two seconds of a tone or noise, after a digital silence or none, and how ffmpeg encodes it
// into the other formats a music folder holds.
struct OtherFormatSource {
  const char* signal;  // what sox synthesises
  std::uint32_t rate;
  std::uint16_t channels;
  const char* volume;
  const char* adts_bitrate;
  const char* m4a_bitrate;
  const char* opus_bitrate;
  const char* vorbis_quality;
  int silent_seconds = 0;  // ahead of the signal
};

// Sources whose encodings hold header-like byte groups that point at one another.
inline constexpr OtherFormatSource kOtherFormatSources[] = {
    {"whitenoise", 32000, 1, "0.9", "256k", "192k", "128k", "8"},
    {"sawtooth 330", 11025, 2, "0.3", "64k", "48k", "32k", "1"},
    {"sine 200-4000", 11025, 2, "0.6", "128k", "96k", "64k", "4"},
    {"pinknoise", 24000, 2, "0.6", "128k", "96k", "64k", "4"},
    {"square 220", 22050, 2, "0.3", "64k", "48k", "32k", "1"},
    {"sine 440", 48000, 2, "0.3", "64k", "48k", "32k", "1"},
    {"brownnoise", 22050, 2, "0.9", "256k", "192k", "128k", "8"},
    {"whitenoise", 44100, 2, "0.9", "256k", "192k", "128k", "8"},
    // A silence is one packet over and over: in Ogg its header-like groups stand at one
    // distance, and in WAV the noise after it holds some that confirm one another.
    {"sine 440", 24000, 1, "0.6", "96k", "96k", "64k", "4", 15},
    {"whitenoise", 32000, 1, "0.6", "96k", "96k", "64k", "4", 30},
    {"whitenoise", 16000, 2, "0.6", "96k", "96k", "64k", "4", 5},
    {"pinknoise", 8000, 1, "0.6", "96k", "96k", "64k", "4", 30},
    {"whitenoise", 24000, 2, "0.6", "96k", "96k", "64k", "4", 5},
    {"square 220", 11025, 2, "0.6", "96k", "96k", "64k", "4", 5},
};

// A temporary folder for one test, removed with it.
class EncodedSongFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tool_available("lame")) GTEST_SKIP() << "lame is not installed";
    std::string pattern = (std::filesystem::temp_directory_path() / "vexan-mp3-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }

  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Encodes `seconds` of tone at a constant bit rate; `lame_mode` is its -m letter.
  std::filesystem::path encode(const std::string& name, std::uint32_t rate, std::uint16_t channels,
                               std::uint32_t seconds, std::uint32_t kbps, char lame_mode) {
    const auto wav = dir_ / (name + ".wav");
    const auto mp3 = dir_ / (name + ".mp3");
    write_tone_wav(wav, rate, channels, seconds);
    const std::string command = "lame --quiet --cbr -b " + std::to_string(kbps) + " -m " +
                                lame_mode + " " + shell_quoted(wav.string()) + " " +
                                shell_quoted(mp3.string());
    EXPECT_TRUE(run_quietly(command)) << command;
    return mp3;
  }

  // Encodes three seconds of tone and three of pink noise (so that a VBR encoder varies its
  // frames) with the given lame options; needs sox.
  std::filesystem::path encode_with(const std::string& name, const std::string& lame_options) {
    const auto wav = dir_ / (name + ".wav");
    const auto mp3 = dir_ / (name + ".mp3");
    const std::string make_wav = "sox -n -r 44100 -c 2 " + shell_quoted(wav.string()) +
                                 " synth 3 sine 440 : synth 3 pinknoise vol 0.5";
    EXPECT_TRUE(run_quietly(make_wav)) << make_wav;
    const std::string command = "lame --quiet " + lame_options + " " + shell_quoted(wav.string()) +
                                " " + shell_quoted(mp3.string());
    EXPECT_TRUE(run_quietly(command)) << command;
    return mp3;
  }

  // `source` as WAV (sox, -R: the same noise on every run) and as ffmpeg's AAC (ADTS and M4A),
  // ALAC (M4A and CAF), Opus (Ogg and WebM), FLAC and Ogg Vorbis, each named .mp3 as a user
  // might; needs sox and ffmpeg.
  std::vector<std::filesystem::path> encode_other_formats(const std::string& name,
                                                          const OtherFormatSource& source) {
    const auto file = [&](const char* format) { return dir_ / (name + "." + format + ".mp3"); };
    const auto out = [&](const char* format) { return shell_quoted(file(format).string()); };
    const std::string synth = "sox -R -n -t wav -r " + std::to_string(source.rate) + " -c " +
                              std::to_string(source.channels) + " " + out("wav") + " synth 2 " +
                              source.signal + " vol " + source.volume + " pad " +
                              std::to_string(source.silent_seconds) + " 0";
    EXPECT_TRUE(run_quietly(synth)) << synth;
    const std::string encode =
        "ffmpeg -v error -y -f wav -i " + out("wav") + " -c:a aac -b:a " + source.adts_bitrate +
        " -f adts " + out("aac") + " -c:a aac -b:a " + source.m4a_bitrate + " -f mp4 " +
        out("m4a") + " -c:a alac -f ipod " + out("alac") + " -c:a libopus -b:a " +
        source.opus_bitrate + " -f ogg " + out("opus") + " -c:a flac -f flac " + out("flac") +
        " -c:a libvorbis -q:a " + source.vorbis_quality + " -f ogg " + out("ogg") +
        " -c:a alac -f caf " + out("caf") + " -c:a libopus -b:a " + source.opus_bitrate +
        " -f webm " + out("webm");
    EXPECT_TRUE(run_quietly(encode)) << encode;
    std::vector<std::filesystem::path> files;
    for (const char* format : {"wav", "aac", "m4a", "alac", "opus", "flac", "ogg", "caf", "webm"}) {
      files.push_back(file(format));
    }
    return files;
  }

  // The files of every source of kOtherFormatSources.
  std::vector<std::filesystem::path> encode_every_other_format() {
    std::vector<std::filesystem::path> files;
    int index = 0;
    for (const auto& source : kOtherFormatSources) {
      const auto made = encode_other_formats("other" + std::to_string(index++), source);
      files.insert(files.end(), made.begin(), made.end());
    }
    return files;
  }

  std::filesystem::path dir_;
};

}  // namespace vexan::core::testing
