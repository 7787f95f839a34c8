#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <umockdev.h>

#include "core/result.h"
#include "testing/sim_player.h"
#include "testing/usb/emulated_device_profile.h"
#include "testing/usb/gobject_ref.h"
#include "testing/usb/usbfs_device.h"

namespace vexan::testing::usb {

// One device on the emulated bus.
struct EmulatedDevice {
  std::string syspath;  // "/sys/devices/.../usb1/1-1"
  std::string devnode;  // "/dev/bus/usb/001/002"
  std::uint8_t bus_number = 0;
  std::uint8_t address = 0;
  std::unique_ptr<UsbfsDevice> usbfs;
};

// An emulated USB bus (a umockdev testbed) whose devices real libusb code can list and open.
// Devices added while a libusb session runs reach it through its hotplug monitor a moment
// later, as do removals; those added before the session starts are there at once. libusb must
// run under umockdev's preload library (see `reexec_under_umockdev`), in this process or in a
// child that inherits UMOCKDEV_DIR.
class EmulatedUsbBus {
 public:
  EmulatedUsbBus();
  ~EmulatedUsbBus();
  EmulatedUsbBus(const EmulatedUsbBus&) = delete;
  EmulatedUsbBus& operator=(const EmulatedUsbBus&) = delete;

  // A player whose vendor requests and bulk transfers the model answers. `player` must outlive
  // the bus.
  EmulatedDevice& add_player(SimPlayer& player, EmulatedDeviceProfile profile = {});
  // A device without a model: it answers standard requests only.
  EmulatedDevice& add_device(EmulatedDeviceProfile profile);
  // The device goes away as if pulled out.
  void unplug(EmulatedDevice& device);

  const std::vector<std::unique_ptr<EmulatedDevice>>& devices() const { return devices_; }
  std::string root_dir() const;

 private:
  EmulatedDevice& add(EmulatedDeviceProfile profile, SimPlayer* player);

  GObjectRef<UMockdevTestbed> testbed_;
  std::vector<std::unique_ptr<EmulatedDevice>> devices_;
};

// Whether umockdev's preload library is active in this process.
bool umockdev_preload_active();

// Restarts the program with umockdev's preload library unless it is already active; returns
// only when it is (or when the restart failed, with an error).
core::Status reexec_under_umockdev(char** argv);

}  // namespace vexan::testing::usb
