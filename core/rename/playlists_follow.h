#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/device/held_player.h"
#include "core/device/new_file_number.h"
#include "core/protocol/file_record.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core::rename {

// How a song that got a new copy ended, when nothing failed outright.
struct Rewritten {
  // The song's number after it moved to a new copy; none when it kept its own, or when the new
  // copy could not be identified (then the old number is kept too).
  std::optional<std::uint32_t> new_file_no;
  // Why some playlist may still name the old number, which is then kept on the player beside
  // the new copy; empty when none does.
  std::string playlist_error;
};

// The text a result line carries for a rewrite that stood: empty, or why playlists still name
// the song's old number.
std::string playlist_note(const Rewritten& rewritten);

// A song of `mem_unit` was stored again as a new copy (`copy`, as write_new_file answered it)
// and its number `old_file_no` is to go. In this order, so that a cut at any point leaves at
// worst both copies and never a playlist entry that names nothing: only a copy identified
// exactly is followed, every playlist of both units that names the old number is made to name
// the new one, and only then is the old number deleted. When the copy is not identified, or a
// playlist could not be rewritten, the old number stays and the result says why. A failed
// delete is returned as its error.
Result<Rewritten> replace_with_new_copy(const HeldPlayer& player, std::uint8_t mem_unit,
                                        std::uint32_t old_file_no, const StoredFile& copy,
                                        Sleeper& sleeper, const Clock& clock);

// The second half of the same: song `new_file_no` of `mem_unit`, already stored, takes the place
// of `old_file_no`. Every playlist that names the old number is made to name the new one, and
// only then is the old number deleted; when a playlist could not be rewritten the old number
// stays and the result says why. A failed delete is returned as its error.
Result<Rewritten> supersede_song(const HeldPlayer& player, std::uint8_t mem_unit,
                                 std::uint32_t old_file_no, std::uint32_t new_file_no,
                                 Sleeper& sleeper, const Clock& clock);

// Makes every playlist on either unit that names song `old_file_no` of `mem_unit` name
// `new_file_no` instead, in the same place. Every playlist is tried; the failures come back
// together as one Device error. The song's own unit must be listed; the other one may be
// absent (no SD card), which is only logged. The playlists are found in the units' walks.
Status follow_song_in_playlists(const HeldPlayer& player, std::uint8_t mem_unit,
                                std::uint32_t old_file_no, std::uint32_t new_file_no,
                                Sleeper& sleeper, const Clock& clock);

}  // namespace vexan::core::rename
