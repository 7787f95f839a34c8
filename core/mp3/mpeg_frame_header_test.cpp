#include "core/mp3/mpeg_frame_header.h"

#include <gtest/gtest.h>

namespace vexan::core {
namespace {

std::optional<MpegFrameHeader> parse(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                     std::uint8_t b3) {
  const std::uint8_t bytes[4] = {b0, b1, b2, b3};
  return parse_mpeg_frame_header(std::span<const std::uint8_t, 4>(bytes));
}

struct HeaderCase {
  std::uint8_t b1, b2, b3;
  std::uint8_t layer;
  std::uint32_t bitrate, rate, length, duration_us;
  std::uint8_t channels;
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << "layer " << int{c.layer} << ' ' << c.bitrate << " kbps " << c.rate << " Hz";
}

class FrameHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(FrameHeader, GivesLengthAndDuration) {
  const auto& c = GetParam();
  const auto header = parse(0xFF, c.b1, c.b2, c.b3);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->layer, c.layer);
  EXPECT_EQ(header->bitrate_kbps, c.bitrate);
  EXPECT_EQ(header->sample_rate, c.rate);
  EXPECT_EQ(header->frame_length, c.length);
  EXPECT_EQ(header->duration_us, c.duration_us);
  EXPECT_EQ(header->channels, c.channels);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, FrameHeader,
    ::testing::Values(
        // MPEG-1 Layer III 128 kbps 44100 Hz, without and with padding, each channel mode.
        HeaderCase{0xFB, 0x90, 0x00, 3, 128, 44100, 417, 26122, 2},
        HeaderCase{0xFB, 0x92, 0x40, 3, 128, 44100, 418, 26122, 2},
        HeaderCase{0xFA, 0x90, 0x80, 3, 128, 44100, 417, 26122, 2},
        HeaderCase{0xFB, 0x90, 0xC0, 3, 128, 44100, 417, 26122, 1},
        // MPEG-2 Layer III 64 kbps 22050 Hz.
        HeaderCase{0xF3, 0x80, 0x00, 3, 64, 22050, 208, 26122, 2},
        // MPEG-1 Layer I 32 kbps 32000 Hz, and with padding (four bytes per slot).
        HeaderCase{0xFF, 0x18, 0x00, 1, 32, 32000, 48, 12000, 2},
        HeaderCase{0xFF, 0x1A, 0xC0, 1, 32, 32000, 52, 12000, 1},
        // MPEG-1 Layer II 192 kbps 48000 Hz.
        HeaderCase{0xFD, 0xA4, 0x00, 2, 192, 48000, 576, 24000, 2},
        // MPEG-2 Layer II shares the Layer III table: index 14 is 160 kbps.
        HeaderCase{0xF5, 0xE8, 0x00, 2, 160, 16000, 1440, 72000, 2},
        // MPEG-2 Layer I 256 kbps 24000 Hz.
        HeaderCase{0xF7, 0xE4, 0x00, 1, 256, 24000, 512, 16000, 2},
        // MPEG-2.5 Layer III 8 kbps 8000 Hz.
        HeaderCase{0xE3, 0x18, 0xC0, 3, 8, 8000, 72, 72000, 1},
        // MPEG-1 Layer III 320 kbps 48000 Hz.
        HeaderCase{0xFB, 0xE4, 0x00, 3, 320, 48000, 960, 24000, 2}));

TEST(FrameHeader, RejectsReservedAndForbiddenFields) {
  const std::uint8_t rejected[][4] = {
      {0xFE, 0xFB, 0x90, 0x00},  // no sync
      {0xFF, 0xDB, 0x90, 0x00},  // eleventh sync bit clear
      {0xFF, 0xEB, 0x90, 0x00},  // version 1 is reserved
      {0xFF, 0xF9, 0x90, 0x00},  // layer 0 is reserved
      {0xFF, 0xFB, 0x00, 0x00},  // free format
      {0xFF, 0xFB, 0xF0, 0x00},  // forbidden bit rate
      {0xFF, 0xFB, 0x9C, 0x00},  // sampling index 3
  };
  for (const auto& bytes : rejected) {
    EXPECT_FALSE(parse(bytes[0], bytes[1], bytes[2], bytes[3]))
        << std::hex << int{bytes[1]} << ' ' << int{bytes[2]};
  }
}

// A free-format header names its stream and its padding: a byte, or a four-byte slot in
// Layer I.
TEST(FreeFormatHeader, NamesTheStreamAndThePadding) {
  const struct {
    std::uint8_t b1, b2, b3;
    std::optional<std::uint8_t> layer;
    std::uint32_t rate;
    std::uint8_t channels;
    std::uint32_t padding;
  } cases[] = {
      {0xFB, 0x00, 0x00, 3, 44100, 2, 0},        {0xFB, 0x02, 0xC0, 3, 44100, 1, 1},
      {0xE3, 0x08, 0x40, 3, 8000, 2, 0},         {0xFF, 0x06, 0x00, 1, 48000, 2, 4},
      {0xFB, 0x90, 0x00, std::nullopt, 0, 0, 0},  // a bit rate of its own
      {0xFB, 0x0C, 0x00, std::nullopt, 0, 0, 0},  // sampling index 3
      {0xF9, 0x00, 0x00, std::nullopt, 0, 0, 0},  // layer 0
  };
  for (const auto& c : cases) {
    const std::uint8_t bytes[4] = {0xFF, c.b1, c.b2, c.b3};
    const auto header = parse_free_format_header(std::span<const std::uint8_t, 4>(bytes));
    ASSERT_EQ(header.has_value(), c.layer.has_value()) << std::hex << int{c.b1} << int{c.b2};
    if (!header) continue;
    EXPECT_EQ(header->stream.layer, *c.layer);
    EXPECT_EQ(header->stream.sample_rate, c.rate);
    EXPECT_EQ(header->stream.channels, c.channels);
    EXPECT_EQ(header->padding, c.padding);
  }
}

TEST(FrameHeader, SameStreamComparesVersionLayerRateAndChannels) {
  const auto stream = [](std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return *parse(0xFF, b1, b2, b3);
  };
  const MpegFrameHeader stereo = stream(0xFB, 0x90, 0x00);
  EXPECT_TRUE(same_stream(stereo, stream(0xFB, 0xB2, 0x40)));   // bit rate, padding, joint stereo
  EXPECT_FALSE(same_stream(stereo, stream(0xFB, 0x90, 0xC0)));  // mono
  EXPECT_FALSE(same_stream(stereo, stream(0xFB, 0x94, 0x00)));  // 48000 Hz
  EXPECT_FALSE(same_stream(stereo, stream(0xFD, 0x90, 0x00)));  // Layer II
  EXPECT_FALSE(same_stream(stereo, stream(0xF3, 0x90, 0x00)));  // MPEG-2
}

}  // namespace
}  // namespace vexan::core
