#include "core/mp3/probe_mp3.h"

#include <gtest/gtest.h>

#include "core/id3/id3_test_tag.h"
#include "core/mp3/mp3_test_frames.h"
#include "core/titles/seeded_random.h"

namespace vexan::core {
namespace {

using testing::append_frames;
using testing::id3_header;
using testing::k128kbps44100;
using testing::kMpeg1Layer3;

std::vector<std::uint8_t> song_of_1000_frames(std::uint8_t channel_mode) {
  std::vector<std::uint8_t> song;
  append_frames(song, 1000, kMpeg1Layer3, k128kbps44100, channel_mode);
  return song;
}

const Mp3Info kStereo128{1, 26, 44100, 128, 3, 2};

TEST(ProbeMp3, ThousandFramesLast26Seconds) {
  EXPECT_EQ(probe_mp3(song_of_1000_frames(0x00)), kStereo128);
  EXPECT_EQ(probe_mp3(song_of_1000_frames(0x40)), kStereo128);  // joint stereo
  EXPECT_EQ(probe_mp3(song_of_1000_frames(0x80)), kStereo128);  // dual channel
  Mp3Info mono = kStereo128;
  mono.channels = 1;
  EXPECT_EQ(probe_mp3(song_of_1000_frames(0xC0)), mono);
}

TEST(ProbeMp3, PaddedFramesAreSteppedOverByTheirOwnLength) {
  std::vector<std::uint8_t> song;
  for (int i = 0; i < 500; ++i) {
    append_frames(song, 1, kMpeg1Layer3, k128kbps44100, 0);
    append_frames(song, 1, kMpeg1Layer3, k128kbps44100 | 0x02, 0);
  }
  EXPECT_EQ(probe_mp3(song), kStereo128);
}

TEST(ProbeMp3, TagBytesAreNeverScanned) {
  auto song = id3_header(4096);
  std::vector<std::uint8_t> tag_body(4096, 0);
  // A header-like group inside the tag that would change the first frame's values.
  tag_body[100] = 0xFF;
  tag_body[101] = 0xF3;
  tag_body[102] = 0x80;
  song.insert(song.end(), tag_body.begin(), tag_body.end());
  const auto audio = song_of_1000_frames(0x00);
  song.insert(song.end(), audio.begin(), audio.end());
  EXPECT_EQ(probe_mp3(song), kStereo128);
}

TEST(ProbeMp3, UnbelievableTagSizeIsScannedFromTheStart) {
  auto song = id3_header(0x1000001);
  const auto audio = song_of_1000_frames(0x00);
  song.insert(song.end(), audio.begin(), audio.end());
  EXPECT_EQ(probe_mp3(song), kStereo128);
}

TEST(ProbeMp3, TagSizeOfExactlyTheLimitIsBelieved) {
  auto song = id3_header(0x1000000);
  song.resize(song.size() + 0x1000000, 0);
  append_frames(song, 1, kMpeg1Layer3, k128kbps44100, 0);
  const auto info = probe_mp3(song);
  EXPECT_EQ(info.found, 1u);
  EXPECT_EQ(info.duration, 0u);
}

TEST(ProbeMp3, NothingToFind) {
  const std::vector<std::vector<std::uint8_t>> cases{
      {},
      {0xFF, 0xFB, 0x90},
      // A tag declaring more bytes than the data holds.
      [] {
        auto data = id3_header(100);
        append_frames(data, 10, kMpeg1Layer3, k128kbps44100, 0);
        data.resize(109);
        return data;
      }(),
      // Fewer than four bytes after the tag.
      [] {
        auto data = id3_header(0);
        data.insert(data.end(), {0xFF, 0xFB, 0x90});
        return data;
      }(),
      // Only free-format, forbidden and reserved header-like groups.
      {0xFF, 0xFB, 0x00, 0x00, 0xFF, 0xFB, 0xF0, 0x00, 0xFF, 0xEB, 0x90, 0x00,
       0xFF, 0xF9, 0x90, 0x00, 0xFF, 0xFB, 0x9C, 0x00, 0xFF, 0xFF, 0xFF},
      std::vector<std::uint8_t>(5000, 0xFF),
  };
  for (const auto& data : cases) {
    EXPECT_EQ(probe_mp3(data).found, 0u) << data.size();
    EXPECT_FALSE(holds_mpeg_frame(data)) << data.size();
  }
}

// A header-like group near the end whose frame would run past the data has no next header to
// confirm it, and nothing else does: no frame. A real single frame that ends with the data is
// one.
TEST(ProbeMp3, AHeaderThatNothingConfirmsIsNoFrame) {
  std::vector<std::uint8_t> junk(3000, 0x21);
  const std::vector<std::uint8_t> header = {0xFF, 0xFB, 0x90, 0x00};  // 417 bytes long
  std::copy(header.begin(), header.end(), junk.end() - 300);
  EXPECT_EQ(probe_mp3(junk).found, 0u);

  std::vector<std::uint8_t> one_frame;
  append_frames(one_frame, 1, kMpeg1Layer3, k128kbps44100, 0);
  EXPECT_EQ(probe_mp3(one_frame).found, 1u);
  one_frame.pop_back();
  EXPECT_EQ(probe_mp3(one_frame).found, 0u);
}

// A header found by searching needs the next two frames of its stream where the data holds
// them: same version, layer, sample rate and channel count.
TEST(ProbeMp3, ASearchedHeaderIsConfirmedByTheNextTwoFrames) {
  const auto stereo = testing::make_frame(kMpeg1Layer3, k128kbps44100, 0x00);
  const auto mono = testing::make_frame(kMpeg1Layer3, k128kbps44100, 0xC0);
  const struct {
    const char* name;
    std::vector<std::vector<std::uint8_t>> frames;
    std::ptrdiff_t after;  // junk bytes after the frames; negative: bytes cut from the last
    std::uint32_t found;
  } cases[] = {
      {"two that point at each other", {stereo, stereo}, 500, 0},
      {"three in a row", {stereo, stereo, stereo}, 500, 1},
      {"the second ends with the data", {stereo, stereo}, 0, 1},
      {"the second runs past the data", {stereo, stereo}, -1, 1},
      {"the channel count changes", {stereo, mono, mono}, 500, 0},
      {"the channel count changes last", {stereo, stereo, mono}, 500, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> data(100, 0x21);
    for (const auto& frame : c.frames) data.insert(data.end(), frame.begin(), frame.end());
    data.resize(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(data.size()) + c.after), 0x21);
    EXPECT_EQ(probe_mp3(data).found, c.found) << c.name;
    EXPECT_EQ(holds_mpeg_frame(data), c.found == 1) << c.name;
  }
}

TEST(ProbeMp3, FalseSyncInJunkIsNotTakenForTheFirstFrame) {
  // Header-like bytes in the junk ahead of the audio: MPEG-2 Layer III 64 kbps 22050 Hz mono,
  // 208 bytes long. Whether or not the real frames start where that length ends, no frame of the
  // same stream follows it, so the real first frame decides the answer.
  for (const std::size_t junk_after : {std::size_t{208}, std::size_t{300}}) {
    std::vector<std::uint8_t> song{0x12, 0x34, 0xFF, 0xF3, 0x80, 0xC0};
    song.resize(2 + junk_after, 0x00);
    const auto audio = song_of_1000_frames(0x00);
    song.insert(song.end(), audio.begin(), audio.end());
    EXPECT_EQ(probe_mp3(song), kStereo128) << junk_after;
  }
}

TEST(ProbeMp3, VariableBitRateIsTheAverageOverTheAudioFrames) {
  // A Xing frame at 128 kbps ahead of 500 frames at 64 and 500 at 192 kbps (MPEG-1 Layer III
  // 44100 Hz stereo): 208 and 626 bytes, so (208 + 626) * 500 * 8 / 26.122 s = 127.7 kbps.
  std::vector<std::uint8_t> song;
  append_frames(song, 1, kMpeg1Layer3, k128kbps44100, 0x00);
  std::copy_n("Xing", 4, song.begin() + 36);
  for (int i = 0; i < 500; ++i) {
    append_frames(song, 1, kMpeg1Layer3, 0x50, 0x00);
    append_frames(song, 1, kMpeg1Layer3, 0xB0, 0x00);
  }
  EXPECT_EQ(probe_mp3(song), (Mp3Info{1, 26, 44100, 128, 3, 2}));

  // The same frames at 64 and 320 kbps average 192; the Xing frame does not count.
  song.resize(417);
  for (int i = 0; i < 500; ++i) {
    append_frames(song, 1, kMpeg1Layer3, 0x50, 0x00);
    append_frames(song, 1, kMpeg1Layer3, 0xE0, 0x00);
  }
  EXPECT_EQ(probe_mp3(song).bitrate, 192u);

  // Constant bit rate behind an Info frame of the same rate stays what the frames say.
  song.resize(417);
  std::copy_n("Info", 4, song.begin() + 36);
  append_frames(song, 999, kMpeg1Layer3, k128kbps44100, 0x00);
  EXPECT_EQ(probe_mp3(song), kStereo128);
}

TEST(ProbeMp3, JunkBetweenFramesIsSearchedByteByByte) {
  std::vector<std::uint8_t> song;
  append_frames(song, 500, kMpeg1Layer3, k128kbps44100, 0);
  song.insert(song.end(), {0x00, 0xFF, 0x00, 0x17});
  append_frames(song, 500, kMpeg1Layer3, k128kbps44100, 0);
  EXPECT_EQ(probe_mp3(song), kStereo128);
}

TEST(ProbeMp3, FrameRunningPastTheEndStillCounts) {
  // 38 frames of 26122 us fall short of one second; a 39th makes it 1.02 s, cut or whole.
  std::vector<std::uint8_t> song;
  append_frames(song, 38, kMpeg1Layer3, k128kbps44100, 0);
  EXPECT_EQ(probe_mp3(song).duration, 0u);
  append_frames(song, 1, kMpeg1Layer3, k128kbps44100, 0);
  EXPECT_EQ(probe_mp3(song).duration, 1u);
  song.resize(song.size() - 400);
  EXPECT_EQ(probe_mp3(song).duration, 1u);
  // With fewer than four bytes left no header stands there.
  song.resize(song.size() - 15);
  EXPECT_EQ(probe_mp3(song).duration, 0u);
}

TEST(ProbeMp3, LayerOneAndTwoDurations) {
  std::vector<std::uint8_t> layer1;
  append_frames(layer1, 1000, 0xFF, 0x18, 0x00);  // 12000 us each
  EXPECT_EQ(probe_mp3(layer1), (Mp3Info{1, 12, 32000, 32, 1, 2}));
  std::vector<std::uint8_t> layer2;
  append_frames(layer2, 1000, 0xFD, 0xA4, 0xC0);  // 24000 us each
  EXPECT_EQ(probe_mp3(layer2), (Mp3Info{1, 24, 48000, 192, 2, 1}));
}

}  // namespace
}  // namespace vexan::core

namespace vexan::core {
namespace {

// Random bytes rich in sync patterns must never read outside the data.
TEST(ProbeMp3, SurvivesRandomData) {
  testing::SeededRandom random(777);
  const auto next = [&random] { return random.next_byte(); };
  for (int round = 0; round < 500; ++round) {
    std::vector<std::uint8_t> data(next() * 8u + next() % 8);
    for (auto& b : data) b = next() % 3 == 0 ? 0xFF : next();
    if (round % 4 == 0 && data.size() >= 10) std::copy_n("ID3", 3, data.begin());
    const auto info = probe_mp3(data);
    // The check that stops at the first frame answers as the whole scan does.
    EXPECT_EQ(holds_mpeg_frame(data), info.found == 1) << round;
    if (info.found == 1) {
      EXPECT_GE(info.layer, 1);
      EXPECT_LE(info.layer, 3);
    }
  }
}

}  // namespace
}  // namespace vexan::core
