// The songs' audio that upload tests send: the uploads must take it for MPEG audio, and it must
// be exactly as long as asked, or the tests built on it mean nothing.
#include "testing/mpeg_audio.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "core/id3/id3_test_tag.h"
#include "core/mp3/encoded_song_fixture.h"
#include "core/mp3/holds_mpeg_audio.h"
#include "core/mp3/probe_mp3.h"

namespace vexan::testing {
namespace {

// Walks the short lengths densely, where fitting and unfitting ones alternate, then adds a few
// long ones. The long ones skip the fit check because every length from 552 on fits: 97953 is 4081
// steps of 24 bytes plus 9 padding bytes.
std::vector<std::size_t> lengths_tried() {
  std::vector<std::size_t> lengths;
  for (std::size_t size = 0; size <= 3000; ++size) {
    if (mpeg_audio_fits(size)) lengths.push_back(size);
  }
  for (const std::size_t size : {16383u, 16384u, 40000u, 97953u, (3u << 20) + 1u}) {
    lengths.push_back(size);
  }
  return lengths;
}

TEST(MpegAudio, IsExactlyAsLongAsAskedAndTakenForMpegAudioWithOrWithoutATag) {
  const core::Bytes tag = core::testing::id3_tag(
      {core::testing::id3_frame("TIT2", core::testing::utf8_text("Song"))}, 256);
  // Each length is tried bare and then behind the tag, where the first frame no longer starts at
  // byte 0. A wrong length ends the test at once, while a refusal by holds_mpeg_audio is noted and
  // the loop goes on.
  for (const std::size_t size : lengths_tried()) {
    const core::Bytes audio = mpeg_audio(size);
    ASSERT_EQ(audio.size(), size);
    EXPECT_TRUE(core::holds_mpeg_audio(audio)) << size;
    core::Bytes tagged = tag;
    tagged.insert(tagged.end(), audio.begin(), audio.end());
    EXPECT_TRUE(core::holds_mpeg_audio(tagged)) << size;
  }
}

TEST(MpegAudio, TheFrameScanStepsThroughEveryFrameOfOneStream) {
  // 1000 frames at 160 kbps, each 24 ms long.
  EXPECT_EQ(core::probe_mp3(mpeg_audio(1000 * 480)), (core::Mp3Info{.found = 1,
                                                                    .duration = 24,
                                                                    .sample_rate = 24000,
                                                                    .bitrate = 160,
                                                                    .layer = 3,
                                                                    .channels = 2}));
  // 24 bytes are a single step, so the stream is one unpadded frame at the lowest bit rate.
  const core::Mp3Info short_song = core::probe_mp3(mpeg_audio(kShortestMpegAudio));
  EXPECT_EQ(short_song.found, 1u);
  EXPECT_EQ(short_song.bitrate, 8u);
}

TEST(MpegAudio, OnlyFramesAddUpToALength) {
  // Each of these has no whole step or more left-over bytes than steps to pad: 26 is 1 step with 2
  // over, and 551 is 22 steps with 23 over.
  for (const std::size_t size : {0u, 1u, 10u, 23u, 26u, 30u, 47u, 51u, 64u, 551u}) {
    EXPECT_FALSE(mpeg_audio_fits(size)) << size;
  }
  // Several sit right on the limit, with as many left-over bytes as steps: 25 (1 and 1), 50 (2 and
  // 2), 300 (12 and 12) and 575 (23 and 23).
  for (const std::size_t size : {24u, 25u, 48u, 50u, 100u, 300u, 552u, 553u, 575u, 1000u}) {
    EXPECT_TRUE(mpeg_audio_fits(size)) << size;
  }
  // The macro wants exactly one failure, the one mpeg_audio reports itself. Were the answer not
  // empty, the inner check would add a second and fail the test.
  EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(mpeg_audio(30).empty()), "no MPEG audio is 30 bytes long");
}

TEST(MpegAudio, ShowsAShiftedOrDroppedByteAndDiffersBySeed) {
  const core::Bytes audio = mpeg_audio(20000);
  for (std::size_t i = 1; i < audio.size(); ++i) {
    ASSERT_NE(audio[i], audio[i - 1]) << i;
  }
  // The only sync bytes are the frames' own: the frames are where they start.
  std::set<core::Bytes> frames;
  std::size_t frame_count = 0;
  for (std::size_t start = 0; start < audio.size();) {
    // Starts one past the frame's own sync byte, or the scan would stop where it began and never
    // move on.
    std::size_t end = start + 1;
    while (end < audio.size() && audio[end] != 0xFF) ++end;
    frames.emplace(audio.begin() + static_cast<std::ptrdiff_t>(start),
                   audio.begin() + static_cast<std::ptrdiff_t>(end));
    ++frame_count;
    start = end;
  }
  // 20000 bytes are 833 steps and 8 over: 41 frames of 20 steps, then one of 12 and one of 1, so
  // 43 frames.
  EXPECT_GT(frame_count, 40u);
  // The set merges equal frames, so it is as large as the count only when all differ.
  EXPECT_EQ(frames.size(), frame_count) << "no two frames agree";

  EXPECT_EQ(mpeg_audio(20000), audio) << "the same for the same seed";
  const core::Bytes other = mpeg_audio(20000, 1);
  EXPECT_NE(other, audio);
  EXPECT_TRUE(core::holds_mpeg_audio(other));
}

// The Python tests send their songs' audio from the twin of this fixture beside it.
TEST(MpegAudio, ThePythonTwinMakesTheSameBytes) {
  if (!core::testing::tool_available("python3")) GTEST_SKIP() << "python3 is not installed";
  const char* source = std::getenv("VEXAN_SOURCE_DIR");
  const std::filesystem::path folder = std::filesystem::path(source ? source : ".") / "testing";
  // The cases cover a lone frame, a single padded frame among others, and longer mixes. Seed 255
  // is the largest: the generator starts from seed + 1 in wider arithmetic, giving 256, so a twin
  // that wrapped it to 0 would differ.
  for (const auto& [size, seed] : std::vector<std::pair<std::size_t, int>>{
           {kShortestMpegAudio, 0}, {553, 7}, {20000, 1}, {97953, 255}}) {
    // The folder goes first on the module path so that its mpeg_audio is the one imported. Writing
    // to stdout.buffer sends raw bytes, which print would encode as text.
    const std::string script =
        "import sys; sys.path.insert(0, sys.argv[1]); "
        "from mpeg_audio import mpeg_audio; "
        "sys.stdout.buffer.write(mpeg_audio(int(sys.argv[2]), int(sys.argv[3])))";
    const auto made =
        core::testing::command_output("python3 -c " + core::testing::shell_quoted(script) + " " +
                                      core::testing::shell_quoted(folder.string()) + " " +
                                      std::to_string(size) + " " + std::to_string(seed));
    // Must stop the test here, since the result is dereferenced below.
    ASSERT_TRUE(made.has_value()) << size;
    const core::Bytes audio = mpeg_audio(size, static_cast<std::uint8_t>(seed));
    // Built from iterators, the string keeps zero bytes in the audio and compares the full length.
    EXPECT_EQ(*made, std::string(audio.begin(), audio.end())) << size << " " << seed;
  }
}

}  // namespace
}  // namespace vexan::testing
