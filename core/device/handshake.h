#pragma once

#include "core/device/transport.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// Drops what the player still has queued on bulk-in, reading until a brief read finds nothing.
Status drain_bulk_in(Transport& transport);

// The exchange that follows opening a player. It first leaves the player in a known state:
// what is queued on bulk-in is dropped and the abort packet sent, for a program that ended in
// the middle of an exchange. Then twelve control requests (one of them setting the player's
// clock from `clock`) and six 64-byte bulk reads. No reply is inspected; the first failure
// ends it.
Status open_handshake(Transport& transport, const Clock& clock = system_clock());

}  // namespace vexan::core
