#include "core/id3/id3_text.h"

#include <algorithm>

#include "core/protocol/utf16.h"
#include "core/protocol/utf8.h"

namespace vexan::core {

std::string decode_id3_text(std::span<const std::uint8_t> body) {
  if (body.empty()) return {};
  const std::uint8_t encoding = body[0];
  auto text = body.subspan(1);
  switch (encoding) {
    case 0:
    case 3: {
      const auto end = std::find(text.begin(), text.end(), std::uint8_t{0});
      return decode_utf8_lossy(text.first(static_cast<std::size_t>(end - text.begin())));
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
