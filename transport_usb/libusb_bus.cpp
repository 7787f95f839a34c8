/*
 * Lists the devices on the bus and opens one of them, over a libusb session created at the first
 * call and shared afterwards. Listing turns each libusb device into a plain description with no
 * pointer in it, so opening has to search a fresh list for the same place and ids. The open path
 * starts the removal watch, takes a reference to the device, lets open_transport do the work and
 * then hands the transport's removal flag to the watch.
 */
#include "transport_usb/libusb_bus.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "core/core_error.h"
#include "transport_usb/device_strings.h"
#include "transport_usb/libusb_context.h"
#include "transport_usb/libusb_device_handle.h"
#include "transport_usb/libusb_removal_watch.h"
#include "transport_usb/usb_transport.h"

namespace vexan::usb {
namespace {

// Valid only while the LibusbDeviceList it was built from lives; whoever needs the device longer
// must take a reference first.
struct ListedDevice {
  core::UsbDeviceDescription description;
  libusb_device* device = nullptr;  // borrowed from the list
};

// One device whose descriptor cannot be read fails the whole listing. Lookups pass false for
// with_strings, which spares them the sysfs reads and device opens that names can cost.
core::Result<std::vector<ListedDevice>> describe(const LibusbDeviceList& list, bool with_strings) {
  std::vector<ListedDevice> devices;
  for (libusb_device* device : list) {
    libusb_device_descriptor descriptor{};
    const int status = libusb_get_device_descriptor(device, &descriptor);
    if (status != LIBUSB_SUCCESS) return core::CoreError::usb(libusb_text(status));
    core::UsbDeviceDescription description;
    description.vendor_id = descriptor.idVendor;
    description.product_id = descriptor.idProduct;
    description.bus_number = libusb_get_bus_number(device);
    description.address = libusb_get_device_address(device);
    if (with_strings) {
      DeviceStrings strings = read_device_strings(device, descriptor);
      description.product = std::move(strings.product);
      description.manufacturer = std::move(strings.manufacturer);
    }
    devices.push_back({std::move(description), device});
  }
  // Bus order: by bus, then by address.
  std::ranges::stable_sort(devices, [](const ListedDevice& a, const ListedDevice& b) {
    // Pairs compare the bus first, so bus 1 address 9 comes before bus 2 address 3.
    return std::pair(a.description.bus_number, a.description.address) <
           std::pair(b.description.bus_number, b.description.address);
  });
  return devices;
}

class LibusbBus final : public core::UsbBus {
 public:
  explicit LibusbBus(core::Sleeper& sleeper) : sleeper_(sleeper) {}

  core::Result<std::vector<core::UsbDeviceDescription>> list_devices() override {
    VEXAN_TRY_ASSIGN(const auto context, session());
    VEXAN_TRY_ASSIGN(const LibusbDeviceList list, LibusbDeviceList::get(*context));
    VEXAN_TRY_ASSIGN(std::vector<ListedDevice> listed, describe(list, true));
    std::vector<core::UsbDeviceDescription> descriptions;
    descriptions.reserve(listed.size());
    for (ListedDevice& device : listed) descriptions.push_back(std::move(device.description));
    return descriptions;
  }

  core::Result<std::unique_ptr<core::Transport>> open(
      const core::UsbDeviceDescription& wanted) override {
    const auto context = session();
    if (!context) return core::CoreError::usb("open device: " + context.error().text());
    // Started ahead of the lookup and the open, so notices are already being collected when the
    // transport comes up.
    removal_watch_.start();
    LibusbDeviceRef device = find(**context, wanted);
    // Taken before the move below empties `device`. It is null when the lookup failed, and the
    // opener then reports a missing device.
    libusb_device* const watched = device.get();
    LibusbDeviceOpener opener(*context, std::move(device));
    VEXAN_TRY_ASSIGN(auto transport, open_transport(opener, sleeper_));
    // The opener still holds its reference, so the device cannot have been freed meanwhile.
    removal_watch_.watch(watched, transport->removal_flag());
    return std::unique_ptr<core::Transport>(std::move(transport));
  }

  void on_device_left(std::function<void()> listener) override {
    removal_watch_.set_listener(std::move(listener));
  }

 private:
  core::Result<std::shared_ptr<LibusbContext>> session() {
    // Guards the first creation, so two threads calling at once share one session. A failed
    // creation leaves context_ null and the next call tries again.
    const std::lock_guard lock(mutex_);
    if (!context_) {
      VEXAN_TRY_ASSIGN(context_, LibusbContext::create());
    }
    return context_;
  }

  // The listed device at the same place with the same ids, referenced; null when it is gone.
  static LibusbDeviceRef find(const LibusbContext& context,
                              const core::UsbDeviceDescription& wanted) {
    const auto list = LibusbDeviceList::get(context);
    if (!list) return nullptr;
    const auto listed = describe(*list, false);
    if (!listed) return nullptr;
    for (const ListedDevice& candidate : *listed) {
      const core::UsbDeviceDescription& d = candidate.description;
      // Addresses are reused after an unplug, so the ids are compared too; a different model now
      // at bus 1 address 5 is not taken for the wanted one.
      if (d.bus_number == wanted.bus_number && d.address == wanted.address &&
          d.vendor_id == wanted.vendor_id && d.product_id == wanted.product_id) {
        // The extra reference must be taken here, because `list` drops its own references when
        // this function returns.
        return LibusbDeviceRef(libusb_ref_device(candidate.device));
      }
    }
    return nullptr;
  }

  core::Sleeper& sleeper_;
  std::mutex mutex_;
  std::shared_ptr<LibusbContext> context_;
  // Declared last and so destroyed first: its event thread has been joined before the other
  // members go.
  LibusbRemovalWatch removal_watch_;
};

}  // namespace

std::unique_ptr<core::UsbBus> make_libusb_bus(core::Sleeper& sleeper) {
  return std::make_unique<LibusbBus>(sleeper);
}

}  // namespace vexan::usb
