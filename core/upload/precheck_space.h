#pragma once

#include <cstdint>

#include "core/device/transport.h"
#include "core/protocol/mem_record.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// The free-space rule on a unit's memory record: the unit must be present and its free bytes
// must hold `data_len` plus one file record. Only the free count is compared.
Status check_free_space(const RioMem& mem, std::uint8_t mem_unit, std::uint64_t data_len);

// Checks, before anything is written, that the unit is present and that its free bytes hold
// `data_len` plus one file record (check_free_space on the unit's record just read); answers
// the unit's memory record.
Result<RioMem> precheck_space(Transport& transport, std::uint8_t mem_unit, std::uint64_t data_len,
                              Sleeper& sleeper = real_sleeper());

}  // namespace vexan::core
