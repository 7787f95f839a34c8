#pragma once

#include <cstdint>

#include "core/device/transport.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// One vendor control IN request with a 12-byte reply buffer; the reply is not inspected.
Result<Bytes> control_request(Transport& transport, std::uint8_t request, std::uint16_t value,
                              std::uint16_t index);

// A control request whose reply must carry status 0x01: up to four attempts, each failure
// followed by a 50 ms pause (the fourth too). Answers the accepted reply or the last error.
Result<Bytes> send_command(Transport& transport, std::uint8_t request, std::uint16_t value,
                           std::uint16_t index, Sleeper& sleeper = real_sleeper());

}  // namespace vexan::core
