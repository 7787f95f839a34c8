#pragma once

#include <memory>

#include <libusb.h>

#include "transport_usb/libusb_context.h"
#include "transport_usb/usb_device_io.h"

namespace vexan::usb {

// How a libusb error code of a transfer reads to the transport.
TransferError transfer_error_from_libusb(int code);

// The device seam on one libusb device handle; closing the handle when it goes.
class LibusbDeviceHandle final : public UsbDeviceHandle {
 public:
  LibusbDeviceHandle(std::shared_ptr<LibusbContext> context, libusb_device_handle* handle);
  ~LibusbDeviceHandle() override;
  LibusbDeviceHandle(const LibusbDeviceHandle&) = delete;
  LibusbDeviceHandle& operator=(const LibusbDeviceHandle&) = delete;

  core::Status claim_interface(std::uint8_t interface) override;
  void release_interface(std::uint8_t interface) override;
  core::Result<std::uint8_t> current_alt_setting(std::uint8_t interface) override;
  core::Result<std::vector<EndpointInfo>> endpoints(std::uint8_t interface,
                                                    std::uint8_t alt_setting) override;
  core::Status set_alt_setting(std::uint8_t interface, std::uint8_t alt_setting) override;
  TransferOutcome control_transfer(std::uint8_t request_type, core::ControlSetup setup,
                                   std::span<std::uint8_t> buffer,
                                   std::chrono::milliseconds timeout) override;
  TransferOutcome bulk_transfer(std::uint8_t endpoint, std::span<std::uint8_t> buffer) override;
  TransferOutcome bulk_transfer_within(std::uint8_t endpoint, std::span<std::uint8_t> buffer,
                                       std::chrono::milliseconds timeout) override;

  libusb_device_handle* get() const { return handle_; }

 private:
  // One bulk transfer that gives up after `timeout_ms`; 0 waits without limit.
  TransferOutcome bulk(std::uint8_t endpoint, std::span<std::uint8_t> buffer, unsigned timeout_ms);

  std::shared_ptr<LibusbContext> context_;
  libusb_device_handle* handle_;
};

// Opens one listed libusb device. Never detaches a kernel driver: a device that a driver holds
// fails at the claim.
class LibusbDeviceOpener final : public UsbDeviceOpener {
 public:
  // `device` may be null when the device is gone; open then fails as disconnected.
  LibusbDeviceOpener(std::shared_ptr<LibusbContext> context, LibusbDeviceRef device);
  core::Result<std::unique_ptr<UsbDeviceHandle>> open() override;

 private:
  std::shared_ptr<LibusbContext> context_;
  LibusbDeviceRef device_;
};

}  // namespace vexan::usb
