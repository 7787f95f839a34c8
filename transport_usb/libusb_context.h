#pragma once

#include <memory>

#include <libusb.h>

#include "core/result.h"

namespace vexan::usb {

// One libusb session. Devices and handles keep a shared reference, so the session ends only
// after the last of them is gone.
class LibusbContext {
 public:
  class Token {
    friend class LibusbContext;
    Token() = default;
  };

  static core::Result<std::shared_ptr<LibusbContext>> create();
  LibusbContext(libusb_context* context, Token) : context_(context) {}
  ~LibusbContext();
  LibusbContext(const LibusbContext&) = delete;
  LibusbContext& operator=(const LibusbContext&) = delete;

  libusb_context* get() const { return context_; }

 private:
  libusb_context* context_;
};

// The text libusb gives for one of its error codes.
const char* libusb_text(int code);

// A reference to a libusb device that is dropped when it goes.
struct LibusbDeviceUnref {
  void operator()(libusb_device* device) const { libusb_unref_device(device); }
};
using LibusbDeviceRef = std::unique_ptr<libusb_device, LibusbDeviceUnref>;

// The device list of a session, freed (with its references) when it goes.
class LibusbDeviceList {
 public:
  static core::Result<LibusbDeviceList> get(const LibusbContext& context);
  ~LibusbDeviceList();
  LibusbDeviceList(LibusbDeviceList&& other) noexcept;
  LibusbDeviceList(const LibusbDeviceList&) = delete;
  LibusbDeviceList& operator=(const LibusbDeviceList&) = delete;
  LibusbDeviceList& operator=(LibusbDeviceList&&) = delete;

  libusb_device* const* begin() const { return devices_; }
  libusb_device* const* end() const { return devices_ + count_; }

 private:
  LibusbDeviceList(libusb_device** devices, std::size_t count) : devices_(devices), count_(count) {}
  libusb_device** devices_;
  std::size_t count_;
};

}  // namespace vexan::usb
