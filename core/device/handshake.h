#pragma once

#include "core/device/transport.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// The exchange that follows opening a player: twelve control requests (one of them setting the
// player's clock from `clock`) and six 64-byte bulk reads. No reply is inspected; the first
// failure ends it.
Status open_handshake(Transport& transport, const Clock& clock = system_clock());

}  // namespace vexan::core
