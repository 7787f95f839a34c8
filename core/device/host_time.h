#pragma once

#include <cstdint>

#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// The clock in whole seconds since 1970-01-01 00:00:00 UTC, truncated to 32 bits; a clock
// before 1970 fails with CoreError::Other "system time: ...".
Result<std::uint32_t> unix_seconds(const Clock& clock);

// The `mod_date` a record written by the host carries: as unix_seconds, 0 before 1970.
std::uint32_t mod_date_now(const Clock& clock = system_clock());

}  // namespace vexan::core
