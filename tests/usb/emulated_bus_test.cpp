/*
 * Checks that the bus from `make_libusb_bus` reports the devices of an emulated USB bus correctly.
 * Each test puts devices on the bus before it creates the session, so the first listing already
 * has them; the last test also changes the bus while the session runs. No test opens a device: the
 * results come from `list_devices`, and one test reads the player's wire log to show that listing
 * leaves the player alone.
 */
#include <chrono>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/core_error.h"
#include "testing/fake_time.h"
#include "testing/sim_player.h"
#include "testing/usb/emulated_usb_bus.h"
#include "transport_usb/libusb_bus.h"

namespace vexan::testing::usb {
namespace {

using ::testing::ElementsAre;
using vexan::core::UsbDeviceDescription;

TEST(EmulatedBus, ListsEveryDeviceWithIdsAndStrings) {
  SimPlayer player;
  EmulatedUsbBus bus;
  bus.add_player(player);
  bus.add_device({.vendor_id = 0x046D,
                  .product_id = 0xC31C,
                  .product = "USB Keyboard",
                  .manufacturer = "Logitech",
                  .driver_bound = true});
  bus.add_device({.vendor_id = 0x1234, .product_id = 0x0001, .product = "", .manufacturer = ""});
  CountingSleeper sleeper;
  const auto usb = vexan::usb::make_libusb_bus(sleeper);

  const auto devices = usb->list_devices();

  ASSERT_TRUE(devices) << core::core_error_to_string(devices.error());
  // Addresses count up from 2 in the order the devices were added, and `ElementsAre` holds the
  // listing to that same order.
  EXPECT_THAT(
      *devices,
      ElementsAre(UsbDeviceDescription{0x045A, 0x5005, "Rio S Series", "Diamond Multimedia", 1, 2},
                  UsbDeviceDescription{0x046D, 0xC31C, "USB Keyboard", "Logitech", 1, 3},
                  UsbDeviceDescription{0x1234, 0x0001, "", "", 1, 4}));
}

TEST(EmulatedBus, StringsMissingFromSysfsAreReadFromTheDevice) {
  SimPlayer player;
  EmulatedUsbBus bus;
  // The non-ASCII name has to survive the USB string descriptor, which carries its text as UTF-16.
  bus.add_player(player,
                 {.product = "Rio 随身听", .manufacturer = "Diamond", .strings_in_sysfs = false});
  // Only one of the two strings has text here: an empty product must not cost the device its
  // manufacturer.
  bus.add_device({.vendor_id = 0x1234,
                  .product_id = 0x0002,
                  .product = "",
                  .manufacturer = "Only Maker",
                  .strings_in_sysfs = false});
  CountingSleeper sleeper;
  const auto usb = vexan::usb::make_libusb_bus(sleeper);

  const auto devices = usb->list_devices();

  ASSERT_TRUE(devices) << core::core_error_to_string(devices.error());
  ASSERT_EQ(devices->size(), 2u);
  EXPECT_EQ((*devices)[0].product, "Rio 随身听");
  EXPECT_EQ((*devices)[0].manufacturer, "Diamond");
  EXPECT_EQ((*devices)[1].product, "");
  EXPECT_EQ((*devices)[1].manufacturer, "Only Maker");
  // Reading strings is no device operation: the player saw nothing.
  EXPECT_THAT(player.wire_log(), ::testing::IsEmpty());
}

// Plugging and unplugging reach a running libusb session through its hotplug monitor, a
// moment later: the number of listed devices once it is `count`, or after two seconds.
std::size_t listed_once_settled(vexan::core::UsbBus& usb, std::size_t count) {
  std::size_t listed = usb.list_devices()->size();
  // libusb's monitor runs in real time, so this sleeps for real instead of using a
  // `CountingSleeper`. On a timeout the last count is returned, and the caller's comparison then
  // shows it.
  for (int i = 0; i < 200 && listed != count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    listed = usb.list_devices()->size();
  }
  return listed;
}

TEST(EmulatedBus, PluggingAndUnpluggingReachARunningSession) {
  SimPlayer player;
  EmulatedUsbBus bus;
  bus.add_device({.vendor_id = 0x1234, .product_id = 0x0001});
  CountingSleeper sleeper;
  const auto usb = vexan::usb::make_libusb_bus(sleeper);
  ASSERT_EQ(usb->list_devices()->size(), 1u);

  EmulatedDevice& device = bus.add_player(player);
  EXPECT_EQ(listed_once_settled(*usb, 2), 2u);

  bus.unplug(device);
  EXPECT_EQ(listed_once_settled(*usb, 1), 1u);
  // The count would also be 1 if the wrong device had gone, so the id proves that the first one
  // stayed.
  EXPECT_EQ(usb->list_devices()->front().vendor_id, 0x1234);
}

}  // namespace
}  // namespace vexan::testing::usb
