/*
 * Turns a clock's time into 32-bit seconds since 1970; mod_date_now gives 0 where unix_seconds
 * fails.
 */
#include "core/device/host_time.h"

#include <chrono>

namespace vexan::core {

Result<std::uint32_t> unix_seconds(const Clock& clock) {
  const auto since_epoch = clock.now().time_since_epoch();
  // Tested before the cast to whole seconds, which would turn -0.5 s into 0.
  if (since_epoch < std::chrono::system_clock::duration::zero()) {
    return CoreError::other("system time: second time provided was later than self");
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  // Keeps the low 32 bits: 0x100000002 gives 2.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds));
}

std::uint32_t mod_date_now(const Clock& clock) {
  const Result<std::uint32_t> seconds = unix_seconds(clock);
  return seconds.ok() ? seconds.value() : 0;
}

}  // namespace vexan::core
