/*
 * Runs control and bulk transfers on one USB device and turns their outcomes into core results.
 * open_transport opens the device, claims the interface, looks up both bulk endpoints and hands
 * the claimed handle to a UsbTransport, whose destructor releases the interface. Transfer failures
 * pass through one helper, which puts the step's name in front and raises the shared gone flag on
 * a disconnect. Bulk reads share one lock and bulk writes another, reset takes both, and control
 * transfers take neither.
 */
#include "transport_usb/usb_transport.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "core/log.h"
#include "transport_usb/transfer_error_text.h"

namespace vexan::usb {
namespace {

using core::CoreError;

// Releases a claimed interface unless ownership passed on.
class InterfaceClaim {
 public:
  explicit InterfaceClaim(UsbDeviceHandle& device) : device_(&device) {}
  // Runs on an early return from open_transport, so a failed endpoint lookup still gives the
  // interface back. After keep() the pointer is null and nothing is released.
  ~InterfaceClaim() {
    if (device_ != nullptr) device_->release_interface(kPlayerInterface);
  }
  InterfaceClaim(const InterfaceClaim&) = delete;
  InterfaceClaim& operator=(const InterfaceClaim&) = delete;
  void keep() { device_ = nullptr; }

 private:
  UsbDeviceHandle* device_;
};

// Returns at the first success. A pause follows each failed attempt, the fifth included, so five
// failures pause for 5 x 250 ms = 1250 ms. Each failure overwrites the one before, so the caller
// sees only the last text with its attempt number.
core::Status claim_with_retries(UsbDeviceHandle& device, core::Sleeper& sleeper) {
  std::optional<CoreError> last_failure;
  for (int attempt = 1; attempt <= kClaimAttempts; ++attempt) {
    const core::Status claimed = device.claim_interface(kPlayerInterface);
    if (claimed) return {};
    last_failure = claimed.error().with_text(
        fmt::format("claim interface (attempt {}): {}", attempt, claimed.error().text()));
    sleeper.sleep_for(kClaimRetryPause);
  }
  return *last_failure;
}

// Finds a bulk endpoint among the descriptors of the interface's current alternate setting.
core::Result<EndpointInfo> find_bulk_endpoint(const std::vector<EndpointInfo>& endpoints,
                                              std::uint8_t address, std::string_view step) {
  const auto found = std::ranges::find(endpoints, address, &EndpointInfo::address);
  if (found == endpoints.end()) {
    return CoreError::usb(
        fmt::format("{} 0x{:02x}: specified endpoint does not exist on this "
                    "interface",
                    step, address));
  }
  // Only the low two bits hold the transfer type: attributes 0x03 give 3, interrupt, which is
  // refused, while 0x02 gives 2, bulk.
  if ((found->attributes & kTransferTypeMask) != kTransferTypeBulk) {
    return CoreError::usb(fmt::format("{} 0x{:02x}: incorrect endpoint type", step, address));
  }
  return *found;
}

// The layer's text of a failure stays bare; the caller names the endpoint it looked for.
core::Result<std::vector<EndpointInfo>> current_endpoints(UsbDeviceHandle& device) {
  VEXAN_TRY_ASSIGN(const std::uint8_t alt_setting, device.current_alt_setting(kPlayerInterface));
  return device.endpoints(kPlayerInterface, alt_setting);
}

// Looks one bulk endpoint up among the descriptors of the current alternate setting.
core::Result<EndpointInfo> current_bulk_endpoint(UsbDeviceHandle& device, std::uint8_t address,
                                                 std::string_view step) {
  const auto endpoints = current_endpoints(device);
  if (!endpoints) {
    const CoreError& error = endpoints.error();
    return error.with_text(fmt::format("{} 0x{:02x}: {}", step, address, error.text()));
  }
  return find_bulk_endpoint(*endpoints, address, step);
}

}  // namespace

UsbTransport::UsbTransport(std::unique_ptr<UsbDeviceHandle> device, EndpointInfo bulk_in,
                           EndpointInfo bulk_out)
    : device_(std::move(device)), bulk_in_(bulk_in), bulk_out_(bulk_out) {}

UsbTransport::~UsbTransport() {
  device_->release_interface(kPlayerInterface);
}

// Only Disconnected raises the flag and yields the device-gone error; the other kinds leave the
// transport as it was. Nothing in this class lowers the flag again.
CoreError UsbTransport::failure(std::string_view step, const TransferError& error) {
  std::string text = fmt::format("{}: {}", step, transfer_error_text(error));
  if (error.kind != TransferFailure::Disconnected) return CoreError::usb(std::move(text));
  *gone_ = true;
  return CoreError::usb_device_gone(std::move(text));
}

core::Status UsbTransport::control_out(core::ControlSetup setup, core::ByteView data) {
  core::Bytes buffer(data.begin(), data.end());
  const TransferOutcome outcome =
      device_->control_transfer(kVendorOut, setup, buffer, kControlTimeout);
  if (outcome.error) {
    return failure(fmt::format("control_out(req=0x{:02x})", setup.request), *outcome.error);
  }
  return {};
}

core::Result<core::Bytes> UsbTransport::control_in(core::ControlSetup setup) {
  core::Bytes buffer(setup.length);
  const TransferOutcome outcome =
      device_->control_transfer(kVendorIn, setup, buffer, kControlTimeout);
  if (outcome.error) {
    return failure(fmt::format("control_in(req=0x{:02x})", setup.request), *outcome.error);
  }
  // Cuts the buffer to the bytes that arrived: a 4-byte reply to a 12-byte request comes back as 4
  // bytes. The min keeps a larger reported length from growing it.
  buffer.resize(std::min(outcome.length, buffer.size()));
  return buffer;
}

core::Status UsbTransport::bulk_out(std::uint8_t /*endpoint*/, core::ByteView data) {
  const std::lock_guard lock(out_lock_);
  core::Bytes buffer(data.begin(), data.end());
  const TransferOutcome outcome = device_->bulk_transfer(bulk_out_.address, buffer);
  if (outcome.error) return failure("bulk_out", *outcome.error);
  return {};
}

core::Result<core::Bytes> UsbTransport::bulk_in(std::uint8_t /*endpoint*/, std::size_t length) {
  const std::lock_guard lock(in_lock_);
  const std::size_t packet = bulk_in_.max_packet_size;
  // Zero is tested apart because 0 % packet is 0 and would pass as a whole number of packets.
  // Checking packet != 0 first avoids dividing by zero. The transfer is submitted either way.
  if (packet != 0 && (length == 0 || length % packet != 0)) {
    core::log::get("vexan_transport_usb")
        ->warn(
            "Submitting transfer with length {} which is not a multiple of max packet size {} "
            "on IN endpoint {:02x}",
            length, packet, bulk_in_.address);
  }
  core::Bytes buffer(length);
  const TransferOutcome outcome = device_->bulk_transfer(bulk_in_.address, buffer);
  if (outcome.error) return failure("bulk_in", *outcome.error);
  buffer.resize(std::min(outcome.length, buffer.size()));
  return buffer;
}

core::Result<std::optional<core::Bytes>> UsbTransport::bulk_in_briefly(std::size_t length) {
  const std::lock_guard lock(in_lock_);
  core::Bytes buffer(length);
  const TransferOutcome outcome =
      device_->bulk_transfer_within(bulk_in_.address, buffer, kBriefReadWait);
  // Running out of time is a success holding an empty optional, which the caller can tell from a
  // read that completed with zero bytes.
  if (outcome.expired) return std::optional<core::Bytes>{};
  if (outcome.error) return failure("bulk_in", *outcome.error);
  buffer.resize(std::min(outcome.length, buffer.size()));
  return std::optional<core::Bytes>(std::move(buffer));
}

core::Status UsbTransport::reset() {
  // Taking both endpoint locks keeps the change away from a running bulk transfer.
  const std::scoped_lock locks(in_lock_, out_lock_);
  const core::Status changed = device_->set_alt_setting(kPlayerInterface, 0);
  if (!changed) {
    const CoreError& error = changed.error();
    // This call fails with a CoreError rather than a TransferError, so it can't go through
    // failure() and the flag is raised here.
    if (error.device_gone()) *gone_ = true;
    return error.with_text(fmt::format("reset (set_alt_setting): {}", error.text()));
  }
  return {};
}

core::Result<std::unique_ptr<UsbTransport>> open_transport(UsbDeviceOpener& device,
                                                           core::Sleeper& sleeper) {
  auto opened = device.open();
  if (!opened) {
    return opened.error().with_text(fmt::format("open device: {}", opened.error().text()));
  }
  std::unique_ptr<UsbDeviceHandle> handle = std::move(opened).value();

  VEXAN_TRY(claim_with_retries(*handle, sleeper));
  // Created only once the claim has succeeded, so a failed claim releases nothing. Declared after
  // handle, it is destroyed first, which releases the interface before the device closes.
  InterfaceClaim claim(*handle);

  VEXAN_TRY_ASSIGN(const EndpointInfo in,
                   current_bulk_endpoint(*handle, core::kBulkInEndpoint, "get ep_in"));
  VEXAN_TRY_ASSIGN(const EndpointInfo out,
                   current_bulk_endpoint(*handle, core::kBulkOutEndpoint, "get ep_out"));

  // The transport's destructor takes over the release. Without this call the guard would release
  // the interface on return, leaving the new transport without its claim.
  claim.keep();
  return std::make_unique<UsbTransport>(std::move(handle), in, out);
}

}  // namespace vexan::usb
