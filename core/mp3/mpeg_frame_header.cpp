/*
 * Turns the four bytes of an MPEG audio header into stream fields, a frame length and a play time,
 * using table lookups and integer arithmetic. Both parsers read the bit-rate index first and then
 * share one decoder for the fields that stay constant within a stream. Index 0 is accepted only by
 * the free-format parser and 1 to 14 only by the ordinary one, so no four bytes satisfy both; 15
 * satisfies neither.
 */
#include "core/mp3/mpeg_frame_header.h"

#include <array>

namespace vexan::core {
namespace {

using BitrateTable = std::array<std::uint16_t, 15>;

// ISO/IEC 11172-3, one table per layer.
constexpr BitrateTable kMpeg1Layer1{0,   32,  64,  96,  128, 160, 192, 224,
                                    256, 288, 320, 352, 384, 416, 448};
constexpr BitrateTable kMpeg1Layer2{0,   32,  48,  56,  64,  80,  96, 112,
                                    128, 160, 192, 224, 256, 320, 384};
constexpr BitrateTable kMpeg1Layer3{0,   32,  40,  48,  56,  64,  80, 96,
                                    112, 128, 160, 192, 224, 256, 320};
// ISO/IEC 13818-3 lower sampling frequencies, also used by MPEG-2.5.
constexpr BitrateTable kMpeg2Layer1{0,   32,  48,  56,  64,  80,  96, 112,
                                    128, 144, 160, 176, 192, 224, 256};
constexpr BitrateTable kMpeg2Layer2And3{0,  8,  16, 24,  32,  40,  48, 56,
                                        64, 80, 96, 112, 128, 144, 160};

constexpr std::array<std::uint32_t, 3> kMpeg1Rates{44100, 48000, 32000};
constexpr std::array<std::uint32_t, 3> kMpeg2Rates{22050, 24000, 16000};
constexpr std::array<std::uint32_t, 3> kMpeg25Rates{11025, 12000, 8000};

constexpr std::uint8_t kChannelModeSingle = 0xC0;

const BitrateTable& bitrate_table(MpegVersion version, std::uint8_t layer) {
  if (version == MpegVersion::kMpeg1) {
    return layer == 1 ? kMpeg1Layer1 : layer == 2 ? kMpeg1Layer2 : kMpeg1Layer3;
  }
  return layer == 1 ? kMpeg2Layer1 : kMpeg2Layer2And3;
}

std::uint32_t sample_rate(MpegVersion version, std::uint8_t index) {
  switch (version) {
    case MpegVersion::kMpeg1:
      return kMpeg1Rates[index];
    case MpegVersion::kMpeg2:
      return kMpeg2Rates[index];
    case MpegVersion::kMpeg25:
      return kMpeg25Rates[index];
  }
  return kMpeg1Rates[index];
}

// Samples per frame divided by 8, times 1000 for kbps.
std::uint32_t length_factor(MpegVersion version, std::uint8_t layer) {
  if (layer == 1) return 12000;
  if (layer == 3 && version != MpegVersion::kMpeg1) return 72000;
  return 144000;
}

std::uint32_t samples_per_frame(MpegVersion version, std::uint8_t layer) {
  if (layer == 1) return 384;
  if (layer == 3 && version != MpegVersion::kMpeg1) return 576;
  return 1152;
}

// The fields that every frame of a stream shares, or none when the bytes hold no header: no
// sync, a reserved version or layer, or the reserved sampling index.
std::optional<MpegFrameHeader> stream_fields(std::span<const std::uint8_t, 4> bytes) {
  const std::uint8_t b1 = bytes[1];
  // The sync is eleven set bits: all of the first byte and the top three of the second, hence
  // 0xE0.
  if (bytes[0] != 0xFF || b1 < 0xE0) return std::nullopt;

  MpegFrameHeader header;
  switch ((b1 >> 3) & 3) {
    case 3:
      header.version = MpegVersion::kMpeg1;
      break;
    case 2:
      header.version = MpegVersion::kMpeg2;
      break;
    case 0:
      header.version = MpegVersion::kMpeg25;
      break;
    default:
      return std::nullopt;
  }
  const std::uint8_t layer_bits = (b1 >> 1) & 3;
  if (layer_bits == 0) return std::nullopt;
  // The layer bits count down: 3 is Layer I, 2 is Layer II, 1 is Layer III.
  header.layer = static_cast<std::uint8_t>(4 - layer_bits);

  const std::uint8_t rate_index = (bytes[2] >> 2) & 3;
  // Must come before the lookup, since the rate tables have three entries.
  if (rate_index == 3) return std::nullopt;
  header.sample_rate = sample_rate(header.version, rate_index);
  // The channel mode is the top two bits, so the comparison holds whatever the lower six contain.
  header.channels = bytes[3] >= kChannelModeSingle ? 1 : 2;
  return header;
}

std::uint8_t bitrate_index(std::span<const std::uint8_t, 4> bytes) {
  return bytes[2] >> 4;
}

std::uint32_t padding_bit(std::span<const std::uint8_t, 4> bytes) {
  return (bytes[2] >> 1) & 1;
}

}  // namespace

std::optional<MpegFrameHeader> parse_mpeg_frame_header(std::span<const std::uint8_t, 4> bytes) {
  const std::uint8_t index = bitrate_index(bytes);
  // The tables end at index 14, so 15 would read past them.
  if (index == 0 || index == 15) return std::nullopt;
  std::optional<MpegFrameHeader> header = stream_fields(bytes);
  if (!header) return std::nullopt;

  header->bitrate_kbps = bitrate_table(header->version, header->layer)[index];
  // The division truncates before padding is added: 128 kbps Layer III at 44100 Hz gives 144000 *
  // 128 / 44100 = 417, or 418 when padded.
  const std::uint32_t slots =
      length_factor(header->version, header->layer) * header->bitrate_kbps / header->sample_rate +
      padding_bit(bytes);
  header->frame_length = header->layer == 1 ? slots * 4 : slots;
  // The largest product, 1152 * 1000000, still fits in 32 bits. At 44100 Hz it gives 26122, the
  // fraction dropped.
  header->duration_us =
      samples_per_frame(header->version, header->layer) * 1000000u / header->sample_rate;
  return header;
}

std::optional<FreeFormatHeader> parse_free_format_header(std::span<const std::uint8_t, 4> bytes) {
  if (bitrate_index(bytes) != 0) return std::nullopt;
  const std::optional<MpegFrameHeader> stream = stream_fields(bytes);
  if (!stream) return std::nullopt;
  const std::uint32_t slot = stream->layer == 1 ? 4 : 1;
  return FreeFormatHeader{.stream = *stream, .padding = padding_bit(bytes) * slot};
}

bool same_stream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
  // Bit rate, length and duration are left out, so frames of a variable bit-rate stream still
  // match.
  return a.version == b.version && a.layer == b.layer && a.sample_rate == b.sample_rate &&
         a.channels == b.channels;
}

}  // namespace vexan::core
