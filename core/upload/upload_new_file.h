#pragma once

#include <cstdint>

#include "core/device/progress.h"
#include "core/device/transport.h"
#include "core/protocol/file_record.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// Writes `data` as a new file under `record` and finds the number the player gave it.
// upload_file sends the abort packet after its own failures; a failed search is followed by
// one here, so each failure ends in exactly one.
Result<std::uint32_t> upload_new_file(Transport& transport, std::uint8_t mem_unit, ByteView data,
                                      const RioFile& record, const ProgressCallback& progress = {},
                                      Sleeper& sleeper = real_sleeper());

}  // namespace vexan::core
