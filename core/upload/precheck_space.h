#pragma once

#include <cstdint>

#include "core/device/transport.h"
#include "core/protocol/mem_record.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// Checks, before anything is written, that the unit is present and that its free bytes hold
// `data_len` plus one file record; answers the unit's memory record. Only the free count is
// compared.
Result<RioMem> precheck_space(Transport& transport, std::uint8_t mem_unit, std::uint64_t data_len,
                              Sleeper& sleeper = real_sleeper());

}  // namespace vexan::core
