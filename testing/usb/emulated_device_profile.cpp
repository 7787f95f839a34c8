/*
 * Builds the raw descriptor bytes that a USB host reads from an emulated device, all derived from
 * one profile. The device descriptor carries the ids and string indexes, the configuration
 * descriptor the interface and its endpoints, and string descriptors are made on request by index.
 * Nothing is kept between calls; the pieces agree because they share the index constants and are
 * given the same profile.
 */
#include "testing/usb/emulated_device_profile.h"

#include <optional>

namespace vexan::testing::usb {
namespace {

constexpr std::uint8_t kManufacturerIndex = 1;
constexpr std::uint8_t kProductIndex = 2;
constexpr std::uint16_t kUsEnglish = 0x0409;

// USB sends 16-bit fields low byte first, so 0x0409 becomes 09 04.
void put16(core::Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// UTF-8 to UTF-16LE units, enough for the texts tests give their devices.
core::Bytes utf16le(const std::string& text) {
  core::Bytes out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    char32_t c = byte;
    std::size_t length = 1;
    if (byte >= 0xF0) {
      c = byte & 0x07, length = 4;
    } else if (byte >= 0xE0) {
      c = byte & 0x0F, length = 3;
    } else if (byte >= 0xC0) {
      c = byte & 0x1F, length = 2;
    }
    // The second bound ends the loop at the end of the text, so a sequence cut short is not read
    // past it.
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += length;
    // Code points above 0xFFFF need a surrogate pair: U+1F3B5 less 0x10000 is 0xF3B5, which gives
    // D83C and DFB5.
    if (c >= 0x10000) {
      c -= 0x10000;
      put16(out, static_cast<std::uint16_t>(0xD800 + (c >> 10)));
      put16(out, static_cast<std::uint16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      put16(out, static_cast<std::uint16_t>(c));
    }
  }
  return out;
}

}  // namespace

core::Bytes device_descriptor(const EmulatedDeviceProfile& profile) {
  core::Bytes d = {18, 0x01};
  put16(d, 0x0110);                           // bcdUSB
  d.insert(d.end(), {0x00, 0x00, 0x00, 64});  // class, subclass, protocol, max packet 0
  put16(d, profile.vendor_id);
  put16(d, profile.product_id);
  put16(d, 0x0100);  // bcdDevice
  // Index 0 tells the host that there is no such string, matching string_descriptor, which returns
  // none for an empty text.
  d.push_back(profile.manufacturer.empty() ? 0 : kManufacturerIndex);
  d.push_back(profile.product.empty() ? 0 : kProductIndex);
  d.push_back(0);  // no serial number
  d.push_back(1);  // one configuration
  return d;
}

core::Bytes configuration_descriptor(const EmulatedDeviceProfile& profile) {
  const auto endpoints = static_cast<std::uint8_t>(profile.endpoints.size());
  // The total covers the configuration and interface headers and 7 bytes per endpoint: 32 for the
  // default two. It must change with the layout below.
  const auto total = static_cast<std::uint16_t>(9 + 9 + 7 * endpoints);
  core::Bytes c = {9, 0x02};
  put16(c, total);
  c.insert(c.end(), {1, 1, 0, 0x80, 50});  // one interface, value 1, bus powered, 100 mA
  c.insert(c.end(), {9, 0x04, 0, 0, endpoints, 0xFF, 0x00, 0x00, 0});
  for (const EmulatedEndpoint& e : profile.endpoints) {
    c.insert(c.end(), {7, 0x05, e.address, e.attributes});
    put16(c, e.max_packet_size);
    c.push_back(0);
  }
  return c;
}

std::optional<core::Bytes> string_descriptor(const EmulatedDeviceProfile& profile,
                                             std::uint8_t index) {
  core::Bytes units;
  if (index == 0) {
    put16(units, kUsEnglish);
  } else if (index == kManufacturerIndex && !profile.manufacturer.empty()) {
    units = utf16le(profile.manufacturer);
  } else if (index == kProductIndex && !profile.product.empty()) {
    units = utf16le(profile.product);
  } else {
    return std::nullopt;
  }
  // The length byte includes the two header bytes, so the 12 letters of "Rio S Series" give 26.
  core::Bytes d = {static_cast<std::uint8_t>(2 + units.size()), 0x03};
  d.insert(d.end(), units.begin(), units.end());
  return d;
}

}  // namespace vexan::testing::usb
