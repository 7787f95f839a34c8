#pragma once

#include "core/protocol/file_record.h"
#include "desktop/framework/song_entry.h"

namespace vexan::desktop {

// The entry of a listed record, with `mem_unit` 0 (callers set the unit they listed) and the
// bit-rate word as stored.
SongEntry song_entry_from_file(const core::RioFile& file);

}  // namespace vexan::desktop
