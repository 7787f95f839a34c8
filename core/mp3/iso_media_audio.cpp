#include "core/mp3/iso_media_audio.h"

#include <string_view>

#include "core/protocol/byte_order.h"

namespace vexan::core {
namespace {

// One box: a 32-bit big-endian size (1: a 64-bit size follows the type; 0: to the end of the
// data), a four-letter type, the body.
struct Box {
  std::string_view type;
  ByteView body;
  std::size_t size = 0;
};

std::optional<Box> box_at(ByteView data) {
  if (data.size() < 8) return std::nullopt;
  std::uint64_t size = read_be(data, 0, 4);
  std::size_t header = 8;
  if (size == 1) {
    if (data.size() < 16) return std::nullopt;
    size = read_be(data, 8, 8);
    header = 16;
  } else if (size == 0) {
    size = data.size();
  }
  if (size < header || size > data.size()) return std::nullopt;
  const std::string_view type(reinterpret_cast<const char*>(data.data()) + 4, 4);
  return Box{type, data.subspan(header, size - header), static_cast<std::size_t>(size)};
}

// Calls `visit` with each box of `boxes` in turn while it answers true and the boxes fit.
template <typename Visit>
void for_each_box(ByteView boxes, Visit visit) {
  while (const auto box = box_at(boxes)) {
    if (!visit(*box)) return;
    boxes = boxes.subspan(box->size);
  }
}

std::optional<ByteView> child(ByteView boxes, std::string_view type) {
  std::optional<ByteView> found;
  for_each_box(boxes, [&](const Box& box) {
    if (box.type == type) found = box.body;
    return !found;
  });
  return found;
}

enum class Codec { kMpeg, kOther, kUnknown };

// Reads an MPEG-4 descriptor stream; every read past the end marks it spent.
struct DescriptorReader {
  ByteView data;
  std::size_t pos = 0;
  bool ok = true;

  std::uint8_t byte() {
    if (pos >= data.size()) {
      ok = false;
      return 0;
    }
    return data[pos++];
  }
  void skip(std::size_t count) {
    pos += count;
    ok = ok && pos <= data.size();
  }
  // A descriptor's tag and its length (up to four bytes of seven bits): whether the tag is
  // `tag`.
  bool enter(std::uint8_t tag) {
    if (byte() != tag) return false;
    for (int i = 0; i < 4; ++i) {
      if ((byte() & 0x80) == 0) break;
    }
    return ok;
  }
};

// The codec an elementary-stream descriptor ("esds") names by its decoder's object type:
// 0x69 is MPEG-2 audio (ISO/IEC 13818-3) and 0x6B MPEG-1 audio (ISO/IEC 11172-3).
Codec esds_codec(ByteView esds) {
  DescriptorReader reader{esds, 4};  // version and flags
  if (!reader.enter(0x03)) return Codec::kUnknown;
  reader.skip(2);  // stream id
  const std::uint8_t flags = reader.byte();
  if ((flags & 0x80) != 0) reader.skip(2);              // depends on stream
  if ((flags & 0x40) != 0) reader.skip(reader.byte());  // URL
  if ((flags & 0x20) != 0) reader.skip(2);              // OCR stream
  if (!reader.ok || !reader.enter(0x04)) return Codec::kUnknown;
  const std::uint8_t object_type = reader.byte();
  if (!reader.ok) return Codec::kUnknown;
  return object_type == 0x69 || object_type == 0x6B ? Codec::kMpeg : Codec::kOther;
}

// The esds box among an "mp4a" entry's boxes, or inside QuickTime's "wave" box there.
Codec mp4a_codec(ByteView boxes) {
  Codec codec = Codec::kUnknown;
  for_each_box(boxes, [&](const Box& box) {
    if (box.type == "esds") codec = esds_codec(box.body);
    if (box.type == "wave") codec = mp4a_codec(box.body);
    return codec == Codec::kUnknown;
  });
  return codec;
}

// What one sample entry carries. "mp4a" is MPEG-4 audio's entry, which carries AAC or MPEG
// audio alike: its esds tells them apart. Its boxes follow the sound description, 28 bytes in
// version 0 and 16 or 36 more in QuickTime's versions 1 and 2.
Codec sample_entry_codec(const Box& entry) {
  if (entry.type == ".mp3") return Codec::kMpeg;
  if (entry.type != "mp4a") return Codec::kOther;
  if (entry.body.size() < 10) return Codec::kUnknown;
  const std::uint64_t version = read_be(entry.body, 8, 2);
  const std::size_t fields = version == 0 ? 28 : version == 1 ? 44 : version == 2 ? 64 : 0;
  if (fields == 0 || entry.body.size() < fields) return Codec::kUnknown;
  return mp4a_codec(entry.body.subspan(fields));
}

// Of the entries of a track's sample description (trak > mdia > minf > stbl > stsd), MPEG
// audio if one carries it, else unknown if one cannot be read.
Codec track_codec(ByteView trak) {
  auto stsd = child(trak, "mdia");
  for (const std::string_view type : {"minf", "stbl", "stsd"}) {
    if (stsd) stsd = child(*stsd, type);
  }
  if (!stsd || stsd->size() < 8) return Codec::kUnknown;
  Codec codec = Codec::kOther;
  for_each_box(stsd->subspan(8), [&](const Box& entry) {  // version, flags, entry count
    const Codec entry_codec = sample_entry_codec(entry);
    if (entry_codec != Codec::kOther) codec = entry_codec;
    return codec != Codec::kMpeg;
  });
  return codec;
}

}  // namespace

std::optional<bool> iso_media_holds_mpeg_audio(ByteView file) {
  const auto moov = child(file, "moov");
  if (!moov) return std::nullopt;
  Codec codec = Codec::kOther;
  for_each_box(*moov, [&](const Box& box) {
    if (box.type != "trak") return true;
    const Codec track = track_codec(box.body);
    if (track != Codec::kOther) codec = track;
    return codec != Codec::kMpeg;
  });
  if (codec == Codec::kUnknown) return std::nullopt;
  return codec == Codec::kMpeg;
}

}  // namespace vexan::core
