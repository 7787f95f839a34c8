#pragma once

#include <string>

#include <libusb.h>

namespace vexan::usb {

struct DeviceStrings {
  std::string product;       // "" when the device reports none
  std::string manufacturer;  // "" when the device reports none
};

// The product and manufacturer strings of one listed device. On Linux they come from the
// kernel's copies in sysfs, which needs no access to the device; otherwise (or when sysfs has
// none) the device is opened and asked. A string that cannot be had is empty.
DeviceStrings read_device_strings(libusb_device* device,
                                  const libusb_device_descriptor& descriptor);

}  // namespace vexan::usb
