#pragma once

#include <cstdint>

#include "core/device/transport.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// Writes the "CRIOABRT" packet so that the player leaves the exchange it is in. A failure of
// the write is dropped: the abort always follows another failure, which is the one reported.
void abort_transfer(Transport& transport);

// Deletes a song or playlist: request 0x78, "SRIODELS", a record carrying only the file
// number, "SRIODELD". Any failure is followed by the abort packet.
Status delete_file(Transport& transport, std::uint8_t mem_unit, std::uint32_t file_no,
                   Sleeper& sleeper = real_sleeper());

// Runs `exchange`; when it fails, sends the abort packet and returns its error unchanged.
template <class Exchange>
auto aborting_on_failure(Transport& transport, Exchange&& exchange) {
  auto result = exchange();
  if (!result.ok()) abort_transfer(transport);
  return result;
}

}  // namespace vexan::core
