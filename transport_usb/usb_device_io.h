#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/device/transport.h"
#include "core/result.h"

namespace vexan::usb {

// The kinds of transfer failure the transport tells apart; each has its own text.
enum class TransferFailure : std::uint8_t {
  Cancelled,  // also a control request that ran into its timeout
  Stall,
  Disconnected,
  Fault,  // hardware fault or protocol violation
  InvalidArgument,
  Other,  // any other system error; `code` says which
};

struct TransferError {
  TransferFailure kind = TransferFailure::Other;
  int code = 0;

  friend bool operator==(const TransferError&, const TransferError&) = default;
};

// How one transfer ended: the bytes moved, or the failure; a transfer with a time limit may
// also end with nothing moved in time.
struct TransferOutcome {
  std::size_t length = 0;
  std::optional<TransferError> error;
  bool expired = false;

  static TransferOutcome done(std::size_t length) { return {length, std::nullopt, false}; }
  static TransferOutcome failed(TransferError error) { return {0, error, false}; }
  static TransferOutcome timed_out() { return {0, std::nullopt, true}; }
};

// One endpoint descriptor of an interface's alternate setting.
struct EndpointInfo {
  std::uint8_t address = 0;
  std::uint8_t attributes = 0;  // bmAttributes; & 3 is the transfer type, 2 bulk, 3 interrupt
  std::uint16_t max_packet_size = 0;

  friend bool operator==(const EndpointInfo&, const EndpointInfo&) = default;
};

inline constexpr std::uint8_t kTransferTypeMask = 0x03;
inline constexpr std::uint8_t kTransferTypeBulk = 0x02;

// The seam between UsbTransport and the USB access layer: one opened device. Failures of the
// non-transfer calls carry the layer's own text as the text of a `Usb` CoreError; the
// transport puts its step in front. Calls may come from several threads at once.
class UsbDeviceHandle {
 public:
  virtual ~UsbDeviceHandle() = default;

  virtual core::Status claim_interface(std::uint8_t interface) = 0;
  virtual void release_interface(std::uint8_t interface) = 0;
  virtual core::Result<std::uint8_t> current_alt_setting(std::uint8_t interface) = 0;
  // The endpoint descriptors of one alternate setting of an interface.
  virtual core::Result<std::vector<EndpointInfo>> endpoints(std::uint8_t interface,
                                                            std::uint8_t alt_setting) = 0;
  virtual core::Status set_alt_setting(std::uint8_t interface, std::uint8_t alt_setting) = 0;

  // One control transfer; `buffer` is the data stage (filled for IN, sent for OUT).
  virtual TransferOutcome control_transfer(std::uint8_t request_type, core::ControlSetup setup,
                                           std::span<std::uint8_t> buffer,
                                           std::chrono::milliseconds timeout) = 0;
  // One bulk transfer without a timeout; the direction follows from the endpoint address.
  virtual TransferOutcome bulk_transfer(std::uint8_t endpoint, std::span<std::uint8_t> buffer) = 0;
  // One bulk transfer that gives up after `timeout`, answering `timed_out`.
  virtual TransferOutcome bulk_transfer_within(std::uint8_t endpoint,
                                               std::span<std::uint8_t> buffer,
                                               std::chrono::milliseconds timeout) {
    (void)endpoint;
    (void)buffer;
    (void)timeout;
    return TransferOutcome::timed_out();
  }
};

// One attached device that can be opened.
class UsbDeviceOpener {
 public:
  virtual ~UsbDeviceOpener() = default;
  virtual core::Result<std::unique_ptr<UsbDeviceHandle>> open() = 0;
};

}  // namespace vexan::usb
