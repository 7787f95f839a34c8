#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/device/transport.h"
#include "core/result.h"
#include "core/time.h"
#include "transport_usb/usb_device_io.h"

namespace vexan::usb {

inline constexpr std::uint8_t kPlayerInterface = 0;
inline constexpr int kClaimAttempts = 5;
inline constexpr std::chrono::milliseconds kClaimRetryPause{250};
inline constexpr std::chrono::milliseconds kControlTimeout{15000};
inline constexpr std::chrono::milliseconds kBriefReadWait{100};
inline constexpr std::uint8_t kVendorIn = 0xC0;
inline constexpr std::uint8_t kVendorOut = 0x40;

// The Transport over one opened USB device whose interface 0 is claimed. Each bulk endpoint
// has its own lock, so a read and a write may overlap but two reads (or two writes) never do.
// Destroying it releases the interface and closes the device.
class UsbTransport final : public core::Transport {
 public:
  // `device` must have interface 0 claimed; the transport releases it.
  UsbTransport(std::unique_ptr<UsbDeviceHandle> device, EndpointInfo bulk_in,
               EndpointInfo bulk_out);
  ~UsbTransport() override;
  UsbTransport(const UsbTransport&) = delete;
  UsbTransport& operator=(const UsbTransport&) = delete;

  core::Status control_out(core::ControlSetup setup, core::ByteView data) override;
  core::Result<core::Bytes> control_in(core::ControlSetup setup) override;
  core::Status bulk_out(std::uint8_t endpoint, core::ByteView data) override;
  core::Result<core::Bytes> bulk_in(std::uint8_t endpoint, std::size_t length) override;
  core::Status reset() override;
  // Waits kBriefReadWait for the read.
  core::Result<std::optional<core::Bytes>> bulk_in_briefly(std::size_t length) override;
  // Raised by a transfer that found the device gone, or by a removal notice through the flag.
  bool device_gone() const override { return *gone_; }
  // The flag a removal watch raises when the device leaves the bus.
  std::weak_ptr<std::atomic<bool>> removal_flag() const { return gone_; }

 private:
  // Turns a transfer failure into the step's error, noting a device that is gone.
  core::CoreError failure(std::string_view step, const TransferError& error);

  std::unique_ptr<UsbDeviceHandle> device_;
  const std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
  const EndpointInfo bulk_in_;
  const EndpointInfo bulk_out_;
  std::mutex in_lock_;
  std::mutex out_lock_;
};

// Opens the device, claims interface 0 (retrying with pauses through `sleeper`) and checks its
// bulk endpoints 0x81 and 0x02. On failure everything acquired is released again.
core::Result<std::unique_ptr<UsbTransport>> open_transport(UsbDeviceOpener& device,
                                                           core::Sleeper& sleeper);

}  // namespace vexan::usb
