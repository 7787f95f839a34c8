#pragma once

#include <cstdint>
#include <string>

#include "core/device/transport.h"
#include "core/rename/overwrite_with_fallback.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core::rename {

// Gives the song a new title, stored byte for byte (no trimming; an empty title allowed; the
// record keeps the first 64 bytes). The song is read whole and rewritten with its other texts
// as the player held them. After a fallback the song lives under a new number, which its
// playlists are made to follow.
Result<Rewritten> rename_song_title(Transport& transport, std::uint8_t mem_unit,
                                    std::uint32_t file_no, const std::string& new_title,
                                    Sleeper& sleeper = real_sleeper(),
                                    const Clock& clock = system_clock());

// Rewrites the song's record with its texts as decoded, in UTF-8, and bit 0 of its flags
// cleared, whether or not the bit was set. A text that reads as the bytes it is stored in is
// stored again as it was.
Result<Rewritten> repair_song_encoding(Transport& transport, std::uint8_t mem_unit,
                                       std::uint32_t file_no, Sleeper& sleeper = real_sleeper(),
                                       const Clock& clock = system_clock());

}  // namespace vexan::core::rename
