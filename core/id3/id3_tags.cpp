#include "core/id3/id3_tags.h"

#include <algorithm>
#include <string_view>

#include "core/id3/id3_text.h"
#include "core/id3/tag_header.h"

namespace vexan::core {
namespace {

constexpr std::size_t kFrameHeaderSize = 10;

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t kVersion24 = 4;

// ID3v2.4 stores frame sizes synchsafe (seven bits a byte), earlier versions as plain
// big-endian numbers. Some v2.4 writers store plain sizes anyway; a size byte with its top
// bit set cannot be synchsafe, so such a size is read plainly.
std::uint32_t frame_body_size(Bytes size_bytes, std::uint8_t version) {
  const bool synchsafe =
      version == kVersion24 &&
      std::none_of(size_bytes.begin(), size_bytes.end(), [](std::uint8_t b) { return b & 0x80; });
  const unsigned bits_per_byte = synchsafe ? 7 : 8;
  std::uint32_t size = 0;
  for (const std::uint8_t b : size_bytes) size = (size << bits_per_byte) | b;
  return size;
}

// Encoding byte, MIME type, zero, picture type, description, zero, picture. The description
// ends at its first zero byte whatever the encoding says.
std::optional<std::vector<std::uint8_t>> read_picture(Bytes body) {
  if (body.size() < 4) return std::nullopt;
  const auto mime_end = std::find(body.begin() + 1, body.end(), std::uint8_t{0});
  if (mime_end == body.end() || mime_end + 1 == body.end()) return std::nullopt;
  const auto description_start = mime_end + 2;
  const auto description_end = std::find(description_start, body.end(), std::uint8_t{0});
  if (description_end == body.end() || description_end + 1 == body.end()) return std::nullopt;
  return std::vector<std::uint8_t>(description_end + 1, body.end());
}

std::string* text_field(Id3Tags& tags, std::string_view id) {
  if (id == "TIT2") return &tags.title;
  if (id == "TPE1") return &tags.artist;
  if (id == "TALB") return &tags.album;
  if (id == "TYER" || id == "TDRC") return &tags.year;
  if (id == "TCON") return &tags.genre;
  if (id == "TRCK") return &tags.track;
  if (id == "TCOM") return &tags.composer;
  return nullptr;
}

}  // namespace

Id3Tags read_id3_tags(std::span<const std::uint8_t> data) {
  Id3Tags tags;
  const auto tag_size = id3v2_tag_size(data);
  if (!tag_size) return tags;
  const std::uint64_t size = *tag_size;
  const std::uint8_t version = data[3];
  const Bytes frames = data.subspan(kId3HeaderSize, *tag_size);

  std::uint64_t pos = 0;
  while (pos + kFrameHeaderSize <= size) {
    const auto header = frames.subspan(pos, kFrameHeaderSize);
    if (std::all_of(header.begin(), header.begin() + 4, [](std::uint8_t b) { return b == 0; })) {
      break;  // padding
    }
    const std::uint64_t body_size = frame_body_size(header.subspan(4, 4), version);
    const std::uint64_t next = pos + kFrameHeaderSize + body_size;
    if (next > size) break;
    const Bytes body = frames.subspan(pos + kFrameHeaderSize, body_size);
    const std::string_view id(reinterpret_cast<const char*>(header.data()), 4);
    if (std::string* field = text_field(tags, id)) {
      *field = decode_id3_text(body);
    } else if (id == "APIC") {
      tags.cover_art = read_picture(body);
    }
    pos = next;
  }
  return tags;
}

}  // namespace vexan::core
