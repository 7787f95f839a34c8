#include "core/id3/id3_tags.h"

#include <algorithm>
#include <string_view>

#include "core/id3/id3_text.h"
#include "core/id3/tag_header.h"

namespace vexan::core {
namespace {

constexpr std::size_t kFrameHeaderSize = 10;

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t kVersion23 = 3;
constexpr std::uint8_t kVersion24 = 4;

constexpr std::uint8_t kTagUnsynchronised = 0x80;
constexpr std::uint8_t kTagExtendedHeader = 0x40;
// Second flag byte of a v2.4 frame.
constexpr std::uint8_t kFrameUnsynchronised = 0x02;
constexpr std::uint8_t kFrameDataLength = 0x01;

std::uint32_t big_endian(Bytes four, unsigned bits_per_byte) {
  std::uint32_t value = 0;
  for (const std::uint8_t b : four) value = (value << bits_per_byte) | b;
  return value;
}

std::uint32_t synchsafe(Bytes four) {
  return big_endian(four, 7);
}

bool is_frame_id_char(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether a frame may end at `next`: the tag ends there, padding starts there, or another frame
// header stands there.
bool plausible_frame_end(Bytes frames, std::uint64_t next) {
  if (next > frames.size()) return false;
  const Bytes rest = frames.subspan(next, std::min<std::size_t>(4, frames.size() - next));
  if (std::all_of(rest.begin(), rest.end(), [](std::uint8_t b) { return b == 0; })) return true;
  return rest.size() == 4 && std::all_of(rest.begin(), rest.end(), is_frame_id_char);
}

// ID3v2.4 stores frame sizes synchsafe, earlier versions as plain big-endian numbers, and some
// v2.4 writers store plain sizes anyway. A v2.4 size is read synchsafe first, then plainly, and
// the reading after which the next frame (or the padding, or the tag's end) stands is kept.
std::uint32_t frame_body_size(Bytes frames, std::uint64_t pos, std::uint8_t version) {
  const Bytes size_bytes = frames.subspan(pos + 4, 4);
  const std::uint32_t plain = big_endian(size_bytes, 8);
  if (version != kVersion24) return plain;
  const bool can_be_synchsafe =
      std::none_of(size_bytes.begin(), size_bytes.end(), [](std::uint8_t b) { return b & 0x80; });
  if (!can_be_synchsafe) return plain;
  const std::uint32_t safe = synchsafe(size_bytes);
  if (plausible_frame_end(frames, pos + kFrameHeaderSize + safe)) return safe;
  if (plausible_frame_end(frames, pos + kFrameHeaderSize + plain)) return plain;
  return safe;
}

// Undoes unsynchronisation: every 0x00 that follows an 0xFF was inserted by the writer.
std::vector<std::uint8_t> resynchronise(Bytes bytes) {
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out.push_back(bytes[i]);
    if (bytes[i] == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0x00) ++i;
  }
  return out;
}

// The frames after an extended header: in v2.3 its size excludes its own four bytes, in v2.4
// it is synchsafe and includes them. A size that runs past the tag leaves no frames.
Bytes skip_extended_header(Bytes frames, std::uint8_t version) {
  if (frames.size() < 4) return {};
  std::uint64_t skip = 0;
  if (version == kVersion24) {
    skip = synchsafe(frames.first(4));
  } else {
    skip = std::uint64_t{4} + big_endian(frames.first(4), 8);
  }
  if (skip > frames.size()) return {};
  return frames.subspan(skip);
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
  const std::uint8_t version = data[3];
  const std::uint8_t tag_flags = data[5];
  Bytes frames = data.subspan(kId3HeaderSize, *tag_size);

  // Before v2.4 unsynchronisation covers the whole tag after its header; in v2.4 each frame.
  const bool whole_tag_unsynchronised =
      version <= kVersion23 && (tag_flags & kTagUnsynchronised) != 0;
  std::vector<std::uint8_t> resynchronised;
  if (whole_tag_unsynchronised) {
    resynchronised = resynchronise(frames);
    frames = resynchronised;
  }
  if (version >= kVersion23 && (tag_flags & kTagExtendedHeader) != 0) {
    frames = skip_extended_header(frames, version);
  }

  const std::uint64_t size = frames.size();
  std::uint64_t pos = 0;
  while (pos + kFrameHeaderSize <= size) {
    const auto header = frames.subspan(pos, kFrameHeaderSize);
    if (std::all_of(header.begin(), header.begin() + 4, [](std::uint8_t b) { return b == 0; })) {
      break;  // padding
    }
    const std::uint64_t body_size = frame_body_size(frames, pos, version);
    const std::uint64_t next = pos + kFrameHeaderSize + body_size;
    if (next > size) break;
    Bytes body = frames.subspan(pos + kFrameHeaderSize, body_size);
    std::vector<std::uint8_t> frame_resynchronised;
    if (version == kVersion24) {
      const std::uint8_t format = header[9];
      if ((format & kFrameDataLength) != 0) body = body.size() >= 4 ? body.subspan(4) : Bytes{};
      if ((format & kFrameUnsynchronised) != 0 || (tag_flags & kTagUnsynchronised) != 0) {
        frame_resynchronised = resynchronise(body);
        body = frame_resynchronised;
      }
    }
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
