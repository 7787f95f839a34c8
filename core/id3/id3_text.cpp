#include "core/id3/id3_text.h"

#include <algorithm>

#include "core/protocol/gbk_plausible.h"
#include "core/protocol/utf8.h"

namespace vexan::core {
namespace {

enum class ByteOrder { kLittle, kBig };

constexpr char32_t kReplacement = 0xFFFD;

std::string decode_utf16(std::span<const std::uint8_t> bytes, ByteOrder order) {
  std::string out;
  const std::size_t unit_count = bytes.size() / 2;  // an odd last byte is dropped
  const auto unit_at = [&](std::size_t i) -> char16_t {
    const std::uint8_t first = bytes[2 * i];
    const std::uint8_t second = bytes[2 * i + 1];
    return order == ByteOrder::kLittle ? static_cast<char16_t>(first | (second << 8))
                                       : static_cast<char16_t>((first << 8) | second);
  };
  for (std::size_t i = 0; i < unit_count; ++i) {
    const char16_t unit = unit_at(i);
    if (unit == 0) break;
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (high && i + 1 < unit_count) {
      const char16_t next = unit_at(i + 1);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    append_utf8(out, high || low ? kReplacement : char32_t{unit});
  }
  return out;
}

// Encoding 0 is Latin-1 by the format, yet many taggers put UTF-8 or the local code page
// (GBK) there; valid UTF-8 is kept, plausible GBK read as such, anything else is Latin-1.
std::string decode_single_byte_text(ByteView bytes) {
  if (is_valid_utf8(bytes)) return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  if (auto gbk = decode_plausible_gbk(bytes)) return std::move(*gbk);
  return latin1_to_utf8(bytes);
}

}  // namespace

std::string decode_id3_text(std::span<const std::uint8_t> body) {
  if (body.empty()) return {};
  const std::uint8_t encoding = body[0];
  auto text = body.subspan(1);
  switch (encoding) {
    case 0:
    case 3: {
      const auto end = std::find(text.begin(), text.end(), std::uint8_t{0});
      const auto bytes = text.first(static_cast<std::size_t>(end - text.begin()));
      return encoding == 0 ? decode_single_byte_text(bytes) : decode_utf8_lossy(bytes);
    }
    case 1: {
      // Taggers write UTF-16 with a byte-order mark; it decides the order and is dropped.
      ByteOrder order = ByteOrder::kLittle;
      if (text.size() >= 2 && text[0] == 0xFE && text[1] == 0xFF) {
        order = ByteOrder::kBig;
        text = text.subspan(2);
      } else if (text.size() >= 2 && text[0] == 0xFF && text[1] == 0xFE) {
        text = text.subspan(2);
      }
      return decode_utf16(text, order);
    }
    case 2:
      return decode_utf16(text, ByteOrder::kBig);
    default:
      return {};
  }
}

}  // namespace vexan::core
