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

// `count` free-format frames (MPEG-1 Layer III, 44100 Hz, bit-rate index 0) of `length` bytes,
// every second one padded by a byte; each frame's audio is seeded noise without 0xFF, the
// same for every frame when `repeat` is set.
Data free_format_frames(std::size_t count, std::size_t length, bool repeat = false) {
  testing::SeededRandom random(34);
  Data body(length);
  Data out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i == 0 || !repeat) {
      for (auto& b : body) b = random.next_byte() & 0x7F;
    }
    const bool padded = !repeat && i % 2 == 1;
    out.insert(out.end(), {0xFF, kMpeg1Layer3, std::uint8_t(padded ? 0x02 : 0x00), 0x00});
    out.insert(out.end(), body.begin() + 4, body.end());
    if (padded) out.push_back(0x00);
  }
  return out;
}

Data concat(std::initializer_list<Data> parts) {
  Data out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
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

}  // namespace
}  // namespace vexan::core
