/*
 * Puts emulated USB devices into a umockdev testbed, where libusb finds them through sysfs and
 * /dev. Adding a device turns its profile into a textual description for the testbed and into an
 * ioctl handler for its device node, which is also given the player model if there is one. The
 * testbed serves the nodes while the bus owns the handlers, so the order of attaching, announcing
 * and tearing down matters. The remaining functions look for the preload library among the
 * process's mappings and restart the program with it when it is missing.
 */
#include "testing/usb/emulated_usb_bus.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

namespace vexan::testing::usb {
namespace {

constexpr std::uint8_t kBusNumber = 1;
constexpr const char* kPreloadLibrary = "libumockdev-preload.so.0";

std::string hex(const core::Bytes& bytes) {
  std::string out;
  for (const std::uint8_t b : bytes) out += fmt::format("{:02X}", b);
  return out;
}

// A text attribute line of a umockdev device description; backslash and newline are escaped.
std::string attribute(std::string_view name, std::string_view value) {
  std::string escaped;
  for (const char c : value) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '\n') {
      escaped += "\\n";
    } else {
      escaped += c;
    }
  }
  // The value ends in an escaped newline, as sysfs attributes do, and the real newline after it
  // ends the description line.
  return fmt::format("A: {}={}\\n\n", name, escaped);
}

std::string describe(const EmulatedDevice& device, const EmulatedDeviceProfile& profile, int port) {
  // The descriptors attribute holds the device descriptor followed directly by the configuration,
  // the layout of the kernel's own sysfs file.
  core::Bytes descriptors = device_descriptor(profile);
  const core::Bytes config = configuration_descriptor(profile);
  descriptors.insert(descriptors.end(), config.begin(), config.end());

  std::string text = fmt::format("P: /devices/pci0000:00/0000:00:14.0/usb{}/{}-{}\n",
                                 device.bus_number, device.bus_number, port);
  // Dropping the five characters of "/dev/" leaves the node name relative to it, such as
  // bus/usb/001/002.
  text += fmt::format("N: {}\n", device.devnode.substr(5));
  text += "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n";
  text += fmt::format("E: DEVNAME={}\n", device.devnode);
  text += fmt::format("E: BUSNUM={:03}\nE: DEVNUM={:03}\n", device.bus_number, device.address);
  // The ids are in hex without padding, so the default profile gives 45a/5005/100. The last part
  // repeats the 0x0100 device version from the device descriptor and must stay in step with it.
  text += fmt::format("E: PRODUCT={:x}/{:x}/100\n", profile.vendor_id, profile.product_id);
  text += attribute("busnum", fmt::format("{}", device.bus_number));
  text += attribute("devnum", fmt::format("{}", device.address));
  text += attribute("idVendor", fmt::format("{:04x}", profile.vendor_id));
  text += attribute("idProduct", fmt::format("{:04x}", profile.product_id));
  text += attribute("bConfigurationValue", "1");
  text += attribute("speed", "12");
  if (profile.strings_in_sysfs && !profile.product.empty())
    text += attribute("product", profile.product);
  if (profile.strings_in_sysfs && !profile.manufacturer.empty()) {
    text += attribute("manufacturer", profile.manufacturer);
  }
  text += fmt::format("H: descriptors={}\n", hex(descriptors));
  return text;
}

}  // namespace

EmulatedUsbBus::EmulatedUsbBus() : testbed_(umockdev_testbed_new()) {}

EmulatedUsbBus::~EmulatedUsbBus() {
  // The testbed goes first: it stops serving the device nodes before their handlers go.
  testbed_.reset();
  devices_.clear();
}

EmulatedDevice& EmulatedUsbBus::add_player(SimPlayer& player, EmulatedDeviceProfile profile) {
  return add(std::move(profile), &player);
}

EmulatedDevice& EmulatedUsbBus::add_device(EmulatedDeviceProfile profile) {
  return add(std::move(profile), nullptr);
}

// The first device gets port 1 and address 2, hence the node /dev/bus/usb/001/002. Unplugged
// devices stay in the list, so a later device does not take over their port or address.
EmulatedDevice& EmulatedUsbBus::add(EmulatedDeviceProfile profile, SimPlayer* player) {
  const int port = static_cast<int>(devices_.size()) + 1;
  auto device = std::make_unique<EmulatedDevice>();
  device->bus_number = kBusNumber;
  device->address = static_cast<std::uint8_t>(port + 1);  // address 1 is the root hub's
  device->devnode = fmt::format("/dev/bus/usb/{:03}/{:03}", device->bus_number, device->address);
  device->syspath = fmt::format("/sys/devices/pci0000:00/0000:00:14.0/usb{}/{}-{}",
                                device->bus_number, device->bus_number, port);
  const std::string description = describe(*device, profile, port);
  // The profile is moved away here, so the description has to be made from it first.
  device->usbfs = std::make_unique<UsbfsDevice>(std::move(profile), player);

  GError* error = nullptr;
  // The handler must be in place before the node appears.
  if (!umockdev_testbed_attach_ioctl(testbed_.get(), device->devnode.c_str(),
                                     device->usbfs->handler(), &error) ||
      !umockdev_testbed_add_from_string(testbed_.get(), description.c_str(), &error)) {
    const std::string message = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    throw std::runtime_error("emulated USB device: " + message);
  }
  // A libusb session that is already running hears of the new device as the kernel would tell it.
  umockdev_testbed_uevent(testbed_.get(), device->syspath.c_str(), "add");
  // The list holds pointers, so references handed out earlier stay valid when it grows.
  devices_.push_back(std::move(device));
  return *devices_.back();
}

// The handler is told first, so that the device is already gone for its users when the event
// arrives. The event is sent while the testbed still has the device it names. The EmulatedDevice
// itself stays owned by the bus, so the caller's reference remains valid.
void EmulatedUsbBus::unplug(EmulatedDevice& device) {
  device.usbfs->unplug();
  umockdev_testbed_uevent(testbed_.get(), device.syspath.c_str(), "remove");
  umockdev_testbed_remove_device(testbed_.get(), device.syspath.c_str());
}

std::string EmulatedUsbBus::root_dir() const {
  // The testbed hands over a string the caller must free, so it is copied before that.
  gchar* dir = umockdev_testbed_get_root_dir(testbed_.get());
  std::string result = dir;
  g_free(dir);
  return result;
}

namespace {

std::string mapped_libraries() {
  // Files in /proc report a size of 0, so the text is read through to its end instead of by size.
  std::ifstream maps("/proc/self/maps");
  return std::string((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
}

// The path of a mapped library whose file name starts with `name`, or "".
std::string mapped_path(const std::string& maps, std::string_view name) {
  const std::size_t found = maps.find(name);
  if (found == std::string::npos) return {};
  // The path is the last field of a mapping line: the search goes back to the space before it and
  // forward to the line's end, so the whole path is returned, including any version suffix such as
  // ".so.8".
  const std::size_t start = maps.rfind(' ', found) + 1;
  const std::size_t end = maps.find('\n', found);
  return maps.substr(start, end - start);
}

}  // namespace

bool umockdev_preload_active() {
  // umockdev's own check needs a testbed first; the library being mapped is what counts here.
  return mapped_libraries().find("libumockdev-preload") != std::string::npos;
}

core::Status reexec_under_umockdev(char** argv) {
  constexpr const char* kRestarted = "VEXAN_UMOCKDEV_RESTARTED";
  const std::string maps = mapped_libraries();
  if (maps.find("libumockdev-preload") != std::string::npos) return {};
  // A second restart would loop for ever when the library cannot be loaded.
  if (std::getenv(kRestarted) != nullptr) {
    return core::CoreError::other(fmt::format("{} is not active after a restart", kPreloadLibrary));
  }
  // The marker is set before the restart because the environment passes through execv; the new
  // process finds it if the library is still not mapped.
  setenv(kRestarted, "1", 1);
  // AddressSanitizer insists on coming first among the libraries.
  std::string preload = mapped_path(maps, "libasan.so");
  // With the sanitizer loaded the list becomes its full path, a colon and the umockdev library;
  // without it, the library stands alone. An earlier LD_PRELOAD value is kept at the end.
  preload += preload.empty() ? kPreloadLibrary : fmt::format(":{}", kPreloadLibrary);
  if (const char* old = std::getenv("LD_PRELOAD"); old != nullptr && *old != '\0') {
    preload += fmt::format(":{}", old);
  }
  setenv("LD_PRELOAD", preload.c_str(), 1);
  // On success execv does not return, so the line after it is reached only on failure, with errno
  // still telling why. The same argv is passed on, so the restarted program sees its original
  // arguments.
  execv("/proc/self/exe", argv);
  return core::CoreError::other(
      fmt::format("cannot restart under {}: {}", kPreloadLibrary, std::strerror(errno)));
}

}  // namespace vexan::testing::usb
