#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/protocol/file_record.h"
#include "core/titles/previews.h"

namespace vexan::desktop {

// A song whose record carries bit 0 (its title needs an encoding repair).
struct MarkedSong {
  core::titles::RenameItemInput item;  // title: the display title
  std::uint32_t bits = 0;
};

struct RepairSelection {
  std::vector<MarkedSong> marked;
  std::size_t songs = 0;  // "MPG3" records seen, marked or not
};

// The marked songs of one unit's listing in slot order; playlists and other types never are.
RepairSelection select_marked_songs(const std::vector<core::RioFile>& records,
                                    std::uint8_t mem_unit);

}  // namespace vexan::desktop
