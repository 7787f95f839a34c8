#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/device/unit_walk_cache.h"
#include "core/protocol/file_record.h"
#include "core/result.h"
#include "core/time.h"
#include "desktop/framework/song_entry.h"

namespace vexan::desktop {

enum class ListingKind { songs, playlists };

// The songs or the playlists of one slot walk of `mem_unit`, in slot order, each entry marked
// with the unit; other types are left out.
std::vector<SongEntry> entries_of_kind(const std::vector<core::RioFile>& files,
                                       std::uint8_t mem_unit, ListingKind kind);

// One kind of a unit's walk, with the count of the unit's emptyings when it was read or made.
struct WalkAnswer {
  std::vector<SongEntry> entries;
  std::uint64_t changes = 0;
};

// The songs and playlists of the last slot walk of memory units 0 and 1, so that one walk
// serves both the song and the playlist listing of a unit, and callers that waited behind a
// walk take its result. The walk itself is the one the device lock keeps (files()), which the
// WebDAV share reads too. Fresh as long as the song cache; emptied with it.
class UnitWalkCache {
 public:
  explicit UnitWalkCache(const core::MonotonicClock& clock) : files_(clock) {}

  static bool has_slot(std::uint8_t mem_unit) { return core::UnitWalkCache::has_slot(mem_unit); }

  // One kind of the unit's last walk while it is fresh; none otherwise.
  std::optional<WalkAnswer> fresh(std::uint8_t mem_unit, ListingKind kind) const;
  // One kind of the unit's fresh walk, or of the records `walk` reads now, which are then
  // stored. Called with the device lock held.
  template <class Walk>
  core::Result<WalkAnswer> fresh_or_walk(std::uint8_t mem_unit, ListingKind kind, Walk&& walk) {
    VEXAN_TRY_ASSIGN(const core::UnitWalk found,
                     files_.fresh_or_walk(mem_unit, std::forward<Walk>(walk)));
    return WalkAnswer{entries_of_kind(*found.files, mem_unit, kind), found.changes};
  }
  // Stores a walk made now and answers `changes` as it stands. Units without a slot are left
  // alone.
  std::uint64_t store(std::uint8_t mem_unit, std::vector<core::RioFile> files) {
    return files_.store(mem_unit, std::move(files));
  }
  // Empties the unit's slot and counts the change.
  void invalidate(std::uint8_t mem_unit) { files_.invalidate(mem_unit); }
  void clear() { files_.clear(); }
  bool filled(std::uint8_t mem_unit) const { return files_.filled(mem_unit); }
  // Counts the emptyings of the unit's slot, so a listing that was on its way while the player
  // changed can tell that what it carries may be older than the change.
  std::uint64_t changes(std::uint8_t mem_unit) const { return files_.changes(mem_unit); }
  // The walks as they were read.
  core::UnitWalkCache& files() { return files_; }

 private:
  core::UnitWalkCache files_;
};

}  // namespace vexan::desktop
