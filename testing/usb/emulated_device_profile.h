#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/device/transport.h"

namespace vexan::testing::usb {

struct EmulatedEndpoint {
  std::uint8_t address = 0;
  std::uint8_t attributes = 0x02;  // bulk
  std::uint16_t max_packet_size = 64;
};

// What an emulated USB device looks like on the bus. The defaults are an S-Series player.
struct EmulatedDeviceProfile {
  std::uint16_t vendor_id = 0x045A;
  std::uint16_t product_id = 0x5005;
  std::string product = "Rio S Series";
  std::string manufacturer = "Diamond Multimedia";
  // False leaves the kernel's copies out of sysfs, so a reader must ask the device itself.
  bool strings_in_sysfs = true;
  // A kernel driver holds the interface (a keyboard, a disk): claiming it fails with EBUSY.
  bool driver_bound = false;
  // Endpoints of interface 0, alternate setting 0.
  std::vector<EmulatedEndpoint> endpoints = {{core::kBulkInEndpoint}, {core::kBulkOutEndpoint}};
};

// The device descriptor, and the whole configuration descriptor with interface 0 and its
// endpoints. String indexes: 1 manufacturer, 2 product, 0 for an empty string.
core::Bytes device_descriptor(const EmulatedDeviceProfile& profile);
core::Bytes configuration_descriptor(const EmulatedDeviceProfile& profile);
// The string descriptor with this index (0: the language list), or none.
std::optional<core::Bytes> string_descriptor(const EmulatedDeviceProfile& profile,
                                             std::uint8_t index);

}  // namespace vexan::testing::usb
