#include "core/id3/id3_text.h"

#include <algorithm>

#include "core/protocol/gbk_plausible.h"
#include "core/protocol/utf16.h"
#include "core/protocol/utf8.h"

namespace vexan::core {
namespace {

// Encoding 0 is Latin-1 by the format, yet many taggers put UTF-8 or the local code page
// (GBK) there; valid UTF-8 is kept, GBK is read as such when the text does not read as Latin
// (decode_plausible_gbk), anything else is Latin-1.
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
      Utf16Order order = Utf16Order::kLittle;
      if (text.size() >= 2 && text[0] == 0xFE && text[1] == 0xFF) {
        order = Utf16Order::kBig;
        text = text.subspan(2);
      } else if (text.size() >= 2 && text[0] == 0xFF && text[1] == 0xFE) {
        text = text.subspan(2);
      }
      return decode_utf16(text, order, /*stop_at_nul=*/true);
    }
    case 2:
      return decode_utf16(text, Utf16Order::kBig, /*stop_at_nul=*/true);
    default:
      return {};
  }
}

}  // namespace vexan::core
