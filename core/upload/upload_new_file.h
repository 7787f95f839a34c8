#pragma once

#include <cstdint>
#include <functional>

#include "core/device/progress.h"
#include "core/device/transport.h"
#include "core/protocol/file_record.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// The one way a new file (a song, a playlist, the new copy of a rewritten song) reaches the
// player. Before anything is written the unit must have a free file slot (a player may put a
// new file over the one in its last slot: Other kUnitFullText) and its free bytes must hold
// `data` and one record (precheck_space); only then are the blocks and `record` (the 2048
// bytes as sent) written. A failure after writing began is followed by the abort packet. The
// refusals carry CoreError::refused() so that callers answer them by value. `checks_passed`
// hears the moment both checks have passed, before the first write.
Status write_new_file(Transport& transport, std::uint8_t mem_unit, ByteView data, ByteView record,
                      const ProgressCallback& progress = {}, Sleeper& sleeper = real_sleeper(),
                      const std::function<void()>& checks_passed = {});

// write_new_file with the record built from `record`, then the number the player gave the
// file: the likeliest (find_uploaded_file_no), for a file that nothing refers to yet. A failed
// search is followed by the abort packet too, so each failure ends in exactly one.
Result<std::uint32_t> upload_new_file(Transport& transport, std::uint8_t mem_unit, ByteView data,
                                      const RioFile& record, const ProgressCallback& progress = {},
                                      Sleeper& sleeper = real_sleeper(),
                                      const std::function<void()>& checks_passed = {});

}  // namespace vexan::core
