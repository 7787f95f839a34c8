#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/device/held_player.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core::playlist {

struct CreatedPlaylist {
  std::uint32_t file_no = 0;
  std::string name;
  std::uint32_t size = 0;  // bytes of the playlist file

  friend bool operator==(const CreatedPlaylist&, const CreatedPlaylist&) = default;
};

// Writes a new empty playlist named `name` (its name and title; no "D:\" prefix) to the unit
// and answers the number the player gave it (the likeliest where it is not told apart: nothing
// refers to a new playlist yet). Nothing is written when the unit is absent or lacks the room.
// No existing name is looked for.
Result<CreatedPlaylist> create_playlist(const HeldPlayer& player, std::uint8_t mem_unit,
                                        std::string_view name, Sleeper& sleeper = real_sleeper(),
                                        const Clock& clock = system_clock());

}  // namespace vexan::core::playlist
