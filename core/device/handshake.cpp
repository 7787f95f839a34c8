#include "core/device/handshake.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/device/control.h"
#include "core/device/delete.h"
#include "core/device/host_time.h"
#include "core/device/requests.h"
#include "core/protocol/block_crc.h"
#include "core/protocol/tokens.h"

namespace vexan::core {

namespace {

// Reads enough for any reply the player sends: a data block.
constexpr std::size_t kDrainReadSize = kBlockSize;
// More than any exchange leaves queued; a player that keeps answering is not waited on for ever.
constexpr int kDrainReadsAtMost = 64;

}  // namespace

Status drain_bulk_in(Transport& transport) {
  for (int read = 0; read < kDrainReadsAtMost; ++read) {
    VEXAN_TRY_ASSIGN(const std::optional<Bytes> dropped, transport.bulk_in_briefly(kDrainReadSize));
    if (!dropped) return {};
  }
  return {};
}

Status open_handshake(Transport& transport, const Clock& clock) {
  // A program that ended in the middle of an exchange left the player in it, perhaps with
  // replies still queued: drop those, then leave the exchange, so that the first command of
  // this connection reads its own replies.
  VEXAN_TRY(drain_bulk_in(transport));
  abort_transfer(transport);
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
