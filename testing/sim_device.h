#pragma once

#include "testing/fake_time.h"
#include "testing/sim_player.h"
#include "testing/sim_transport.h"
#include "testing/wire_summary.h"

namespace vexan::testing {

// A simulated player behind its in-memory door, with a sleeper that only counts pauses:
// what most device tests start from.
struct SimDevice {
  SimPlayer player;
  SimTransport transport{player};
  CountingSleeper sleeper;

  std::vector<std::string> wire() const { return wire_summary(player.wire_log()); }
};

}  // namespace vexan::testing
