/*
 * Ties libusb's session and device list to C++ lifetimes, turning negative or failed status codes
 * into core errors. A list must be taken from a live session, and freeing it also drops its device
 * references.
 */
#include "transport_usb/libusb_context.h"

#include <utility>

#include "core/core_error.h"

namespace vexan::usb {

core::Result<std::shared_ptr<LibusbContext>> LibusbContext::create() {
  libusb_context* context = nullptr;
  const int status = libusb_init(&context);
  if (status != LIBUSB_SUCCESS) return core::CoreError::usb(libusb_text(status));
  return std::make_shared<LibusbContext>(context, Token{});
}

LibusbContext::~LibusbContext() {
  libusb_exit(context_);
}

const char* libusb_text(int code) {
  return libusb_strerror(code);
}

core::Result<LibusbDeviceList> LibusbDeviceList::get(const LibusbContext& context) {
  libusb_device** devices = nullptr;
  const ssize_t count = libusb_get_device_list(context.get(), &devices);
  // The count doubles as the status: negative values are error codes, while 0 is a valid empty
  // list.
  if (count < 0) return core::CoreError::usb(libusb_text(static_cast<int>(count)));
  return LibusbDeviceList(devices, static_cast<std::size_t>(count));
}

LibusbDeviceList::~LibusbDeviceList() {
  if (devices_ != nullptr) libusb_free_device_list(devices_, 1);
}

// Leaves the source null, so its destructor skips the free.
LibusbDeviceList::LibusbDeviceList(LibusbDeviceList&& other) noexcept
    : devices_(std::exchange(other.devices_, nullptr)), count_(std::exchange(other.count_, 0)) {}

}  // namespace vexan::usb
