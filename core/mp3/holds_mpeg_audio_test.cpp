#include "core/mp3/holds_mpeg_audio.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string_view>

#include "core/id3/id3_test_tag.h"
#include "core/mp3/encoded_song_fixture.h"
#include "core/mp3/mp3_test_frames.h"
#include "core/titles/seeded_random.h"

namespace vexan::core {
namespace {

using testing::append_frames;
using testing::concat;
using testing::free_format_frames;
using testing::id3_header;
using testing::k128kbps44100;
using testing::kMpeg1Layer3;
using testing::read_whole_file;
using testing::run_quietly;
using testing::shell_quoted;
using testing::tool_available;

using Data = std::vector<std::uint8_t>;

Data text(std::string_view content) {
  return Data(content.begin(), content.end());
}

TEST(HoldsMpegAudio, FramesTheScanFindsOrAFreeFormatStream) {
  Data cbr;
  append_frames(cbr, 100, kMpeg1Layer3, k128kbps44100, 0);
  const struct {
    const char* name;
    Data data;
    bool holds;
  } cases[] = {
      {"nothing", {}, false},
      {"a text file", text("q08 corrupt: this is not an MP3 file\n"), false},
      {"Chinese text", text("这不是一首歌，只是一段文字。\n"), false},
      {"frames of 128 kbps", cbr, true},
      {"the same behind a tag", concat({id3_header(4096), Data(4096, 0xFF), cbr}), true},
      {"a tag claiming more than the data", concat({id3_header(100000), cbr}), false},
      {"a free-format stream", free_format_frames(50, 400), true},
      {"behind a tag", concat({id3_header(2048), Data(2048, 0), free_format_frames(50, 400)}),
       true},
      {"behind junk", concat({text("junk"), Data(5000, 0x21), free_format_frames(50, 400)}), true},
      {"a short one that the data ends", free_format_frames(4, 400), true},
      {"two free-format headers and junk", concat({free_format_frames(2, 400), Data(5000, 0x21)}),
       false},
      // A repeating signal in another format: the same block at a fixed distance.
      {"one block over and over", free_format_frames(50, 400, /*repeat=*/true), false},
      {"the same, then junk",
       concat({free_format_frames(2000, 400, /*repeat=*/true), Data(5000, 0x21)}), false},
      // Digital silence: one frame over and over, then the audio, still at the one length.
      {"a long run of one frame, then differing ones",
       concat({free_format_frames(2000, 400, /*repeat=*/true), free_format_frames(50, 400)}), true},
  };
  for (const auto& c : cases) EXPECT_EQ(holds_mpeg_audio(c.data), c.holds) << c.name;
}

class HoldsMpegAudioFiles : public testing::EncodedSongFixture {};

// lame's constant, variable, average and free-format bit rates, behind a large tag and behind
// junk: every one holds MPEG audio.
TEST_F(HoldsMpegAudioFiles, LameFilesHoldMpegAudio) {
  if (!tool_available("sox")) GTEST_SKIP() << "sox is not installed";
  const char* const options[] = {"--cbr -b 128",
                                 "--cbr -b 32 -m m --resample 16",
                                 "-V0",
                                 "-V9 --resample 22.05",
                                 "--abr 96",
                                 "--freeformat -b 8",
                                 "--freeformat -b 320",
                                 "--freeformat -b 640",
                                 "--freeformat -b 96 --resample 11.025"};
  int index = 0;
  for (const char* lame_options : options) {
    const auto path = encode_with(fmt::format("song{}", index++), lame_options);
    const Data song = read_whole_file(path);
    EXPECT_TRUE(holds_mpeg_audio(song)) << lame_options;
    Data junk(3000);
    testing::SeededRandom random(static_cast<std::uint32_t>(index));
    for (auto& b : junk) b = random.next_byte();
    EXPECT_TRUE(holds_mpeg_audio(concat({junk, song}))) << lame_options << " behind junk";

    const std::string tag =
        "/usr/bin/python3 -c 'import random, sys, mutagen.id3 as id3; random.seed(4); "
        "t = id3.ID3(); t.add(id3.APIC(encoding=3, mime=\"image/jpeg\", type=3, desc=\"c\", "
        "data=random.randbytes(700000))); t.save(sys.argv[1])' " +
        shell_quoted(path.string());
    if (!run_quietly(tag)) continue;  // no mutagen
    const Data tagged = read_whole_file(path);
    ASSERT_GT(tagged.size(), song.size() + 700000) << lame_options;
    EXPECT_TRUE(holds_mpeg_audio(tagged)) << lame_options << " behind a large tag";
  }
}

// lame writes digital silence as one frame over and over: a free-format song that opens with
// a long silence still holds MPEG audio, whatever the length of the silence.
TEST_F(HoldsMpegAudioFiles, FreeFormatSongsOpeningWithLongSilenceHoldMpegAudio) {
  if (!tool_available("sox")) GTEST_SKIP() << "sox is not installed";
  const struct {
    std::uint32_t rate;
    std::uint16_t channels;
    const char* kbps;
    int silent_seconds;
  } cases[] = {
      {22050, 1, "32", 15},
      {22050, 1, "32", 30},
      {44100, 2, "128", 15},
  };
  int index = 0;
  for (const auto& c : cases) {
    const std::string label = fmt::format("{} Hz, {} channel(s), {} kbps, {} s of silence first",
                                          c.rate, c.channels, c.kbps, c.silent_seconds);
    const auto wav = dir_ / fmt::format("quiet{}.wav", index);
    const auto mp3 = dir_ / fmt::format("quiet{}.mp3", index++);
    const std::string synth =
        fmt::format("sox -R -n -r {} -c {} {} synth 2 sine 440 pad {} 0", c.rate, c.channels,
                    shell_quoted(wav.string()), c.silent_seconds);
    ASSERT_TRUE(run_quietly(synth)) << synth;
    const std::string lame = fmt::format("lame --quiet --freeformat -b {} {} {}", c.kbps,
                                         shell_quoted(wav.string()), shell_quoted(mp3.string()));
    ASSERT_TRUE(run_quietly(lame)) << lame;
    const Data song = read_whole_file(mp3);
    ASSERT_GT(song.size(), 4u) << label;
    ASSERT_EQ(song[2] >> 4, 0) << label << ": not a free-format header";
    EXPECT_TRUE(holds_mpeg_audio(song)) << label;
  }
}

// A periodic tone repeats its bytes, and a header-like group in them, at a fixed distance for as
// long as it plays: a long one, or one after a long silence, in WAV or AAC, is walked through
// to its end and still holds no MPEG audio.
TEST_F(HoldsMpegAudioFiles, LongRepeatingSignalsInOtherFormatsHoldNoMpegAudio) {
  if (!tool_available("sox") || !tool_available("ffmpeg")) {
    GTEST_SKIP() << "sox or ffmpeg is not installed";
  }
  const struct {
    const char* signal;
    std::uint32_t rate;
    int silent_seconds;
  } sources[] = {{"sine 440", 44100, 0}, {"sine 500", 32000, 30}};
  int index = 0;
  for (const auto& source : sources) {
    const auto wav = dir_ / fmt::format("tone{}.wav.mp3", index);
    const auto aac = dir_ / fmt::format("tone{}.aac.mp3", index++);
    const std::string synth =
        fmt::format("sox -R -n -t wav -r {} -c 1 {} synth 30 {} vol 0.4 pad {} 0", source.rate,
                    shell_quoted(wav.string()), source.signal, source.silent_seconds);
    ASSERT_TRUE(run_quietly(synth)) << synth;
    const std::string encode =
        fmt::format("ffmpeg -v error -y -f wav -i {} -c:a aac -b:a 96k -f adts {}",
                    shell_quoted(wav.string()), shell_quoted(aac.string()));
    ASSERT_TRUE(run_quietly(encode)) << encode;
    for (const auto& file : {wav, aac}) {
      EXPECT_FALSE(holds_mpeg_audio(read_whole_file(file))) << file.filename();
    }
  }
}

}  // namespace
}  // namespace vexan::core
