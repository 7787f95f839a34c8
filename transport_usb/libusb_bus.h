#pragma once

#include <memory>

#include "core/device/usb_bus.h"
#include "core/time.h"

namespace vexan::usb {

// The USB bus through libusb. The libusb session starts on first use, so a machine without USB
// support gets a "list_devices" error rather than a failed start. Pauses between claim attempts
// go through `sleeper`, which must outlive the bus.
std::unique_ptr<core::UsbBus> make_libusb_bus(core::Sleeper& sleeper = core::real_sleeper());

}  // namespace vexan::usb
