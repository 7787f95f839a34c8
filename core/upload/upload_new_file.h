#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/device/held_player.h"
#include "core/device/new_file_number.h"
#include "core/device/progress.h"
#include "core/protocol/file_record.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// How a new file is written, beyond its data and record.
struct NewFileOptions {
  // Called after every block the player acknowledged.
  ProgressCallback progress{};
  // Hears the moment both checks have passed, before the first write.
  std::function<void()> checks_passed{};
  // Files the new one cannot be: an older copy of the same song, which stays until the new one
  // is identified.
  std::vector<std::uint32_t> older{};
};

// The one way a new file (a song, a playlist, the new copy of a rewritten song) reaches the
// player, with the device lock held throughout. Before anything is written the unit must have a
// free file slot (a player may put a new file over the one in its last slot: Other
// kUnitFullText) and its free bytes must hold `data` and one record (precheck_space); only then
// are the blocks and `record` (the 2048 bytes as sent) written. Then the file's number is looked
// for (find_stored_file), told apart from the files the unit held before by the walk the lock
// keeps of it, when it keeps one, or else by the record sent. A failure after writing began, the
// search included, is followed by the abort packet, exactly once. The refusals carry
// CoreError::refused() so that callers answer them by value.
Result<StoredFile> write_new_file(const HeldPlayer& player, std::uint8_t mem_unit, ByteView data,
                                  ByteView record, const NewFileOptions& options = {},
                                  Sleeper& sleeper = real_sleeper());

// The same with the record built from `record`, for a new file that no older one resembles.
Result<StoredFile> upload_new_file(const HeldPlayer& player, std::uint8_t mem_unit, ByteView data,
                                   const RioFile& record, const NewFileOptions& options = {},
                                   Sleeper& sleeper = real_sleeper());

}  // namespace vexan::core
