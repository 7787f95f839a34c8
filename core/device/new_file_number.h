#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/device/slot_listing.h"
#include "core/device/transport.h"
#include "core/device/unit_walk_cache.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// A file just written, and the number the player gave it.
struct StoredFile {
  // Told apart from every other file of the unit when `identified`. Otherwise the likeliest
  // number (find_uploaded_file_no's), which may be another file of the same size and type: a
  // playlist must not be made to name it.
  std::uint32_t file_no = 0;
  bool identified = false;

  friend bool operator==(const StoredFile&, const StoredFile&) = default;
};

// What the unit held before a file was written to it, to tell the new file apart by.
struct FilesBefore {
  // A walk of the unit made before the write, when one was at hand. It counts only when every
  // file it holds is found after the write unchanged: then it is the unit as the write found it.
  UnitFiles walk;
  // Files that were there before the write whatever the walk says (an older copy of the song
  // that the new one replaces).
  std::vector<std::uint32_t> older;
};

// The number of the file written with `sent_record` (the 2048 bytes the host sent), among the
// unit's files after the write (`after`, as list_slots_after_write reads them), when it can be
// told apart exactly: with a walk from before that still holds, the one number it did not hold,
// when that file has the record's size and type; else among the files, not in `older`, of the
// record's size and type with its four texts byte for byte, the one whose date is the one sent,
// else the only one. None otherwise: a file that merely looks like the new one may be another
// song.
std::optional<std::uint32_t> identify_new_file(const SlotListing& after, ByteView sent_record,
                                               const FilesBefore& before);

// The search after a write of `sent_record`: find_uploaded_file_no's walk and its number (and its
// failure when no file has the record's size and type), identified exactly where that can be
// done (identify_new_file), in which case the number is the identified one.
Result<StoredFile> find_stored_file(Transport& transport, std::uint8_t mem_unit,
                                    ByteView sent_record, const FilesBefore& before,
                                    Sleeper& sleeper = real_sleeper());

}  // namespace vexan::core
