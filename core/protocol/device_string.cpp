#include "core/protocol/device_string.h"

#include <algorithm>

#include "core/protocol/gb18030.h"
#include "core/protocol/gbk_plausible.h"
#include "core/protocol/utf8.h"

namespace vexan::core {
namespace {

// The code points of valid UTF-8 text as single bytes, or nothing when one is above U+00FF.
std::optional<Bytes> code_points_as_bytes(ByteView utf8) {
  Bytes out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const Utf8Step step = next_utf8_step(utf8, pos);
    if (step.code_point > 0xFF) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(step.code_point));
    pos += step.length;
  }
  return out;
}

std::string as_text(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

ByteView stored_text(ByteView record, std::size_t offset) {
  if (offset >= record.size()) return {};
  const ByteView slot = record.subspan(offset, std::min(kTextSlotSize, record.size() - offset));
  const auto end = std::find(slot.begin(), slot.end(), std::uint8_t{0});
  return slot.first(static_cast<std::size_t>(end - slot.begin()));
}

std::string decode_device_string(ByteView record, std::size_t offset) {
  const ByteView bytes = stored_text(record, offset);
  if (is_valid_utf8(bytes)) {
    const bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
    if (ascii) return as_text(bytes);
    const std::optional<Bytes> narrowed = code_points_as_bytes(bytes);
    if (!narrowed) return as_text(bytes);
    // Text whose every character fits a byte may be UTF-8 or GBK stored as the UTF-8 form of
    // its bytes read one by one; undo that when the bytes make sense.
    if (is_valid_utf8(*narrowed)) return as_text(*narrowed);
    // Only a plausible GBK reading is taken: "Björk" and "Coração" must stay as they are.
    if (auto gbk = decode_plausible_gbk(*narrowed)) return std::move(*gbk);
    return as_text(bytes);
  }
  Gb18030Text gbk = decode_gb18030(bytes);
  if (!gbk.had_errors) return std::move(gbk.text);
  return latin1_to_utf8(bytes);
}

std::string read_record_cstr(ByteView record, std::size_t offset) {
  return decode_utf8_lossy(stored_text(record, offset));
}

void write_text_slot(std::span<std::uint8_t> record, std::size_t offset, std::string_view text) {
  const std::span<std::uint8_t> slot = record.subspan(offset, kTextSlotSize);
  std::fill(slot.begin(), slot.end(), std::uint8_t{0});
  const std::size_t length = utf8_prefix_length(text, kTextSlotSize);
  std::copy_n(text.begin(), length, slot.begin());
}

}  // namespace vexan::core
