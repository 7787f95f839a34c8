/*
 * Turns a transfer failure into the fixed phrase for its kind; the Other kind, or a value outside
 * the enum, reaches the last return, which prints the numeric code so it isn't lost.
 */
#include "transport_usb/transfer_error_text.h"

#include <fmt/format.h>

namespace vexan::usb {

std::string transfer_error_text(const TransferError& error) {
  switch (error.kind) {
    case TransferFailure::Cancelled:
      return "transfer was cancelled";
    case TransferFailure::Stall:
      return "endpoint stalled";
    case TransferFailure::Disconnected:
      return "device disconnected";
    case TransferFailure::Fault:
      return "hardware fault or protocol violation";
    case TransferFailure::InvalidArgument:
      return "invalid or unsupported argument";
    case TransferFailure::Other:
      break;
  }
  return fmt::format("unknown (error {})", error.code);
}

}  // namespace vexan::usb
