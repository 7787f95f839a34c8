#pragma once

#include <cstdint>
#include <vector>

#include "core/device/transport.h"
#include "core/protocol/playlist_song.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core::playlist {

// The songs of the playlist file `playlist_file_no` on `mem_unit`, in playlist order. Each
// entry is looked up on the playlist's own unit first and on the other unit second, within a
// unit by its number minus 0x4000 before the number itself; the first file found decides. An
// entry that finds nothing, or a file that is not a song, is left out with a warning. Fails
// when the playlist cannot be downloaded or decoded, or its own unit cannot be listed; the
// other unit failing to list only leaves its songs out.
Result<std::vector<PlaylistSong>> list_playlist_songs(Transport& transport,
                                                      std::uint32_t playlist_file_no,
                                                      std::uint8_t mem_unit,
                                                      Sleeper& sleeper = real_sleeper());

}  // namespace vexan::core::playlist
