#pragma once

#include <optional>
#include <string>
#include <vector>

#include "testing/sim_player.h"

namespace vexan::testing {

// One line per wire call, for asserting exact sequences:
//   "control_in 0x69 0 5"       request, value, index (decimal)
//   "bulk_in 64"                the length asked for
//   "bulk_out CRIODATA 031a73ae" a token packet, with the announced checksum for CRIODATA
//   "bulk_out CRIOINFO", "bulk_out 16384"  (other data by its length)
// A failed call ends in " failed".
std::string describe(const WireEvent& event);
std::vector<std::string> wire_summary(const std::vector<WireEvent>& log);

// The bytes of the last bulk write, if any.
std::optional<Bytes> last_bulk_out(const std::vector<WireEvent>& log);

// Appends `count` copies of `group` (for the long runs of a slot walk).
void repeat(std::vector<std::string>& lines, const std::vector<std::string>& group,
            std::size_t count);

}  // namespace vexan::testing
