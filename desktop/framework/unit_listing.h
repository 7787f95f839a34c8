#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/device/unit_walk_cache.h"
#include "core/protocol/file_record.h"
#include "desktop/framework/song_entry.h"

namespace vexan::desktop {

enum class ListingKind { songs, playlists };

// The songs or the playlists of one slot walk of `mem_unit`, in slot order, each entry marked
// with the unit; other types are left out.
std::vector<SongEntry> entries_of_kind(const std::vector<core::RioFile>& files,
                                       std::uint8_t mem_unit, ListingKind kind);

// One kind of the unit's last walk while it is fresh; none otherwise. Takes only the walks'
// own lock, so it answers while a transfer holds the device.
std::optional<std::vector<SongEntry>> fresh_entries(const core::UnitWalkCache& walks,
                                                    std::uint8_t mem_unit, ListingKind kind);

}  // namespace vexan::desktop
