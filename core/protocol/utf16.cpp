/*
 * Reads bytes as 16-bit units and writes them out as UTF-8 through append_utf8, joining surrogate
 * pairs on the way.
 */
#include "core/protocol/utf16.h"

#include "core/protocol/utf8.h"

namespace vexan::core {
namespace {

bool is_high_surrogate(char32_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low_surrogate(char32_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

std::string decode_utf16(ByteView bytes, Utf16Order order, bool stop_at_nul) {
  constexpr char32_t kReplacement = 0xFFFD;
  // Integer division drops an odd last byte, which also keeps both reads in unit_at inside the
  // input.
  const std::size_t units = bytes.size() / 2;
  const auto unit_at = [&](std::size_t i) -> char32_t {
    const std::uint8_t first = bytes[2 * i];
    const std::uint8_t second = bytes[2 * i + 1];
    return order == Utf16Order::kLittle ? static_cast<char32_t>(first | (second << 8))
                                        : static_cast<char32_t>((first << 8) | second);
  };
  std::string out;
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = unit_at(i);
    if (unit == 0 && stop_at_nul) break;
    if (is_high_surrogate(unit) && i + 1 < units && is_low_surrogate(unit_at(i + 1))) {
      // For D83D DE00 this gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unit_at(i + 1) - 0xDC00));
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      // Just this unit is consumed, so whatever follows a lone high surrogate is decoded on its
      // own.
      append_utf8(out, kReplacement);
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

}  // namespace vexan::core
