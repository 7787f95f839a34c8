/*
 * Fixes the byte order to little-endian and leaves the decoding to core::decode_utf16.
 */
#include "transport_usb/utf16_text.h"

#include "core/protocol/utf16.h"

namespace vexan::usb {

std::string utf16le_to_utf8(std::span<const std::uint8_t> bytes) {
  return core::decode_utf16(bytes, core::Utf16Order::kLittle);
}

}  // namespace vexan::usb
