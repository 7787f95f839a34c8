#pragma once

#include <string>

#include "transport_usb/usb_device_io.h"

namespace vexan::usb {

// The text a transport failure message carries for a failed transfer, e.g. "endpoint stalled".
std::string transfer_error_text(const TransferError& error);

}  // namespace vexan::usb
