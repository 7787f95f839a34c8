#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/device/transport.h"
#include "core/result.h"

namespace vexan::core {

// The player's USB identity.
inline constexpr std::uint16_t RIO_VENDOR_ID = 0x045A;
inline constexpr std::uint16_t RIO_PRODUCT_IDS[] = {0x5005, 0x5006, 0x5007, 0x5009};

// One attached USB device as the enumeration reports it.
struct UsbDeviceDescription {
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::string product;       // "" when the device reports none
  std::string manufacturer;  // "" when the device reports none
  std::uint8_t bus_number = 0;
  std::uint8_t address = 0;

  friend bool operator==(const UsbDeviceDescription&, const UsbDeviceDescription&) = default;
};

bool is_rio_device(std::uint16_t vendor_id, std::uint16_t product_id);

// The USB access the connection commands need: enumerate, and open one enumerated device as a
// Transport (open, claim interface 0, find the bulk endpoints). Both calls may block.
// It sits beside Transport so that its users need no USB library: the libusb implementation
// lives in transport_usb/, and tests use fakes.
class UsbBus {
 public:
  virtual ~UsbBus() = default;
  // Every attached device in bus order. A failure carries the USB layer's text.
  virtual Result<std::vector<UsbDeviceDescription>> list_devices() = 0;
  virtual Result<std::unique_ptr<Transport>> open(const UsbDeviceDescription& device) = 0;
  // `listener` runs (on a thread of the bus) each time an opened device is heard leaving the
  // bus, after its transport has noted it; an empty one stops the calls. A bus that hears of
  // no removals never calls it: the next transfer then finds the device gone.
  virtual void on_device_left(std::function<void()> listener) { (void)listener; }
};

}  // namespace vexan::core
