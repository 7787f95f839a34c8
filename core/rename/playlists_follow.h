#pragma once

#include <cstdint>

#include "core/device/transport.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core::rename {

// After a song was stored again under `new_file_no` and its old number deleted, makes every
// playlist on either unit that names the old number name the new one, in the same place.
// Every playlist is tried; the failures come back together as one Device error. The song's
// own unit must be listed; the other one may be absent (no SD card), which is only logged.
Status follow_song_in_playlists(Transport& transport, std::uint8_t mem_unit,
                                std::uint32_t old_file_no, std::uint32_t new_file_no,
                                Sleeper& sleeper, const Clock& clock);

}  // namespace vexan::core::rename
