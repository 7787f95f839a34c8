#include "core/protocol/gbk_plausible.h"

#include "core/protocol/gb18030.h"

namespace vexan::core {
namespace {

bool is_lead_byte(std::uint8_t b) {
  return b >= 0x81 && b <= 0xFE;
}

// Whether every lead byte is followed by a second byte of 0x80 or above (a digit there would
// start a four-byte sequence; a byte below 0x80 is most likely a Latin letter).
bool multi_byte_characters_are_plausible(ByteView bytes) {
  for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
    if (!is_lead_byte(bytes[pos])) continue;
    if (pos + 1 >= bytes.size() || bytes[pos + 1] < 0x80) return false;
    ++pos;
  }
  return true;
}

}  // namespace

std::optional<std::string> decode_plausible_gbk(ByteView bytes) {
  if (!multi_byte_characters_are_plausible(bytes)) return std::nullopt;
  Gb18030Text gbk = decode_gb18030(bytes);
  if (gbk.had_errors) return std::nullopt;
  return std::move(gbk.text);
}

}  // namespace vexan::core
