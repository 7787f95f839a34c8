/*
 * Reads two names of a USB device, trying the cheap source before the costly one.
 * read_device_strings builds the device's sysfs path from its bus and ports and accepts what it
 * finds there only if both names are settled. Otherwise read_from_device opens the device, asks
 * for its first language, requests each string in that language and closes it again. Failures
 * along the way become empty strings, so callers get no error.
 */
#include "transport_usb/device_strings.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>

#include <fmt/format.h>

#include "transport_usb/utf16_text.h"

namespace vexan::usb {
namespace {

constexpr std::size_t kMaxDescriptor = 255;
constexpr unsigned kStringDescriptorTimeoutMs = 1000;

#ifdef __linux__
// The kernel names a device's sysfs directory by its bus and port path: "1-2.4", or "usb1" for
// a root hub.
std::string sysfs_directory(libusb_device* device) {
  std::array<std::uint8_t, 8> ports{};
  const int depth = libusb_get_port_numbers(device, ports.data(), static_cast<int>(ports.size()));
  const unsigned bus = libusb_get_bus_number(device);
  if (depth <= 0) return fmt::format("/sys/bus/usb/devices/usb{}", bus);
  return fmt::format("/sys/bus/usb/devices/{}-{}", bus,
                     fmt::join(std::span(ports.data(), static_cast<std::size_t>(depth)), "."));
}

// Nullopt means the file could not be opened, while an empty string means it was there but held
// nothing. The caller relies on that difference to decide whether the device must be asked.
std::optional<std::string> read_sysfs_string(const std::string& directory, const char* name) {
  std::ifstream file(directory + "/" + name, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
  return text;
}
#endif

// The first language the device offers, or none.
std::optional<std::uint16_t> first_language(libusb_device_handle* handle) {
  std::array<unsigned char, kMaxDescriptor> buffer{};
  const int length =
      libusb_get_string_descriptor(handle, 0, 0, buffer.data(), static_cast<int>(buffer.size()));
  // String descriptor 0 holds a length byte, a type byte and then 16-bit language ids, so fewer
  // than 4 bytes carry no id. A negative error code is caught by the same test. The bytes 04 03 09
  // 04 give 0x0409.
  if (length < 4) return std::nullopt;
  return static_cast<std::uint16_t>(buffer[2] | (buffer[3] << 8));
}

std::string read_string_descriptor(libusb_device_handle* handle, std::uint16_t language,
                                   std::uint8_t index) {
  // Index 0 in a device descriptor means the device has no such string; requesting it would return
  // the language table instead.
  if (index == 0) return {};
  std::array<unsigned char, kMaxDescriptor> buffer{};
  const int length = libusb_control_transfer(
      handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
      static_cast<std::uint16_t>((LIBUSB_DT_STRING << 8) | index), language, buffer.data(),
      static_cast<std::uint16_t>(buffer.size()), kStringDescriptorTimeoutMs);
  // The length test comes first, since a failed or very short transfer leaves no type byte to
  // check.
  if (length < 2 || buffer[1] != LIBUSB_DT_STRING) return {};
  // The device's own length byte is trusted only up to what arrived: a claim of 40 with 18 bytes
  // received gives 18, hence 16 bytes of text.
  const std::size_t declared = std::min<std::size_t>(buffer[0], static_cast<std::size_t>(length));
  // A length byte of 0 or 1 would make the unsigned subtraction below wrap round.
  if (declared < 2) return {};
  return utf16le_to_utf8(std::span(buffer.data() + 2, declared - 2));
}

DeviceStrings read_from_device(libusb_device* device, const libusb_device_descriptor& descriptor) {
  if (descriptor.iProduct == 0 && descriptor.iManufacturer == 0) return {};
  libusb_device_handle* handle = nullptr;
  if (libusb_open(device, &handle) != LIBUSB_SUCCESS) return {};
  DeviceStrings strings;
  if (const auto language = first_language(handle)) {
    strings.product = read_string_descriptor(handle, *language, descriptor.iProduct);
    strings.manufacturer = read_string_descriptor(handle, *language, descriptor.iManufacturer);
  }
  libusb_close(handle);
  return strings;
}

}  // namespace

DeviceStrings read_device_strings(libusb_device* device,
                                  const libusb_device_descriptor& descriptor) {
#ifdef __linux__
  const std::string directory = sysfs_directory(device);
  auto product = read_sysfs_string(directory, "product");
  auto manufacturer = read_sysfs_string(directory, "manufacturer");
  // The kernel leaves an attribute out when the device has no such string.
  const bool product_known = product || descriptor.iProduct == 0;
  const bool manufacturer_known = manufacturer || descriptor.iManufacturer == 0;
  // One unsettled name sends both through the device, as when the product file exists but the
  // manufacturer file does not and iManufacturer is 3.
  if (product_known && manufacturer_known) {
    return {product.value_or(""), manufacturer.value_or("")};
  }
#endif
  return read_from_device(device, descriptor);
}

}  // namespace vexan::usb
