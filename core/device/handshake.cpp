#include "core/device/handshake.h"

#include <cstdint>

#include "core/device/control.h"
#include "core/device/host_time.h"
#include "core/device/requests.h"
#include "core/protocol/tokens.h"

namespace vexan::core {

Status open_handshake(Transport& transport, const Clock& clock) {
  VEXAN_TRY(control_request(transport, OP_RIO_FINALIZE, 0, 0));
  VEXAN_TRY_ASSIGN(const std::uint32_t seconds, unix_seconds(clock));
  VEXAN_TRY(control_request(transport, OP_RIO_SETTIME, static_cast<std::uint16_t>(seconds >> 16),
                            static_cast<std::uint16_t>(seconds & 0xFFFF)));
  VEXAN_TRY(control_request(transport, OP_HANDSHAKE_61, 0, 0));
  VEXAN_TRY(control_request(transport, OP_HANDSHAKE_61, 0, 0));
  VEXAN_TRY(control_request(transport, OP_HANDSHAKE_65, 0, 0));
  for (std::uint16_t pass = 0; pass < 3; ++pass) {
    VEXAN_TRY(control_request(transport, OP_RIO_FINALIZE, 0, 0));
    VEXAN_TRY(control_request(transport, OP_HANDSHAKE_63, pass, 0));
    VEXAN_TRY(transport.bulk_in(kBulkInEndpoint, kTokenPacketSize));
    VEXAN_TRY(transport.bulk_in(kBulkInEndpoint, kTokenPacketSize));
  }
  VEXAN_TRY(control_request(transport, OP_RIO_FINALIZE, 0, 0));
  return {};
}

}  // namespace vexan::core
