#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vexan::usb {

// Decodes the UTF-16LE text of a USB string descriptor to UTF-8; a unit that forms no character
// becomes U+FFFD and an odd last byte is dropped.
std::string utf16le_to_utf8(std::span<const std::uint8_t> bytes);

}  // namespace vexan::usb
