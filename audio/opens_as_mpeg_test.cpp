/*
 * Compares the answer for MPEG data, other formats and damaged starts, with and without a tag in
 * front.
 */
#include "audio/opens_as_mpeg.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "audio/test_songs.h"
#include "core/mp3/mp3_test_frames.h"

namespace vexan::audio {
namespace {

using core::testing::k128kbps44100;
using core::testing::kMpeg1Layer3;

// `front` is taken by value, so the append changes a copy and one tag can serve several cases.
core::Bytes joined(core::Bytes front, const core::Bytes& back) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

class OpensAsMpeg : public testing::SongFiles {};

TEST_F(OpensAsMpeg, OnlyAnMpegFrameAtTheStartOrAfterTheTagCounts) {
  core::Bytes frames;
  core::testing::append_frames(frames, 3, kMpeg1Layer3, k128kbps44100, 0x64);
  const core::Bytes tag =
      core::testing::id3_tag({core::testing::id3_frame("TIT2", core::testing::utf8_text("t"))});
  core::Bytes overlong_tag = tag;
  // Byte 7 is the second of the tag's four size bytes, which carry seven bits apiece, so it alone
  // adds 127 * 16384 = 2080768 bytes.
  overlong_tag[7] = 0x7F;  // claims far more bytes than follow
  // The tagged FLAC shows that a tag alone does not count, and the leading zeros that no later
  // frame is searched for. Three bytes fall one short of a header.
  const std::vector<std::pair<std::string, std::pair<core::Bytes, bool>>> cases = {
      {"MPEG frames", {frames, true}},
      {"MPEG frames behind an ID3v2 tag", {joined(tag, frames), true}},
      {"a song by lame", {mp3(44100, 2, 1), true}},
      {"a free-format frame", {core::Bytes{0xFF, 0xFB, 0x04, 0x64, 0, 0}, true}},
      {"WAV", {wav(8000, 1, 1), false}},
      {"FLAC", {flac(8000, 1, 0.1), false}},
      {"Ogg Vorbis", {ogg_vorbis(44100, 1, 0.1), false}},
      {"FLAC behind an ID3v2 tag", {joined(tag, flac(8000, 1, 0.1)), false}},
      {"a tag longer than the data", {joined(overlong_tag, frames), false}},
      {"zeros before the frames", {joined(core::Bytes(16, 0), frames), false}},
      {"three bytes of a header", {core::Bytes{0xFF, 0xFB, 0x90}, false}},
      {"empty", {{}, false}},
  };
  for (const auto& [name, c] : cases) {
    EXPECT_EQ(opens_as_mpeg(c.first), c.second) << name;
  }
}

}  // namespace
}  // namespace vexan::audio
