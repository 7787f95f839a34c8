#pragma once

#include <cstdint>
#include <optional>

#include "core/device/delete.h"
#include "core/device/progress.h"
#include "core/device/slots.h"
#include "core/device/transport.h"
#include "core/device/upload.h"
#include "core/protocol/file_record.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// Writes `data` as a new file under `record` and finds the number the player gave it.
// upload_file sends the abort packet after its own failures; a failed search is followed by
// one here, so each failure ends in exactly one. Defined in the header because the playlist
// library uses it without linking this one.
inline Result<std::uint32_t> upload_new_file(Transport& transport, std::uint8_t mem_unit,
                                             ByteView data, const RioFile& record,
                                             const ProgressCallback& progress = {},
                                             Sleeper& sleeper = real_sleeper()) {
  VEXAN_TRY(upload_file(transport, mem_unit, data, record, std::nullopt, progress, sleeper));
  return aborting_on_failure(
      transport, [&] { return find_uploaded_file_no(transport, mem_unit, record, sleeper); });
}

}  // namespace vexan::core
