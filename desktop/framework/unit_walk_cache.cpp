/*
 * Answers a listing from the cached slot walk: the raw records are split into songs and playlists
 * on each request, and the kind asked for is handed out with the walk's change count.
 */
#include "desktop/framework/unit_walk_cache.h"

#include "desktop/framework/song_entry_from_file.h"

namespace vexan::desktop {

UnitListing unit_listing_from_files(const std::vector<core::RioFile>& files,
                                    std::uint8_t mem_unit) {
  UnitListing listing;
  for (const auto& file : files) {
    // A null target marks a type that belongs in neither list.
    std::vector<SongEntry>* kept = file.type == core::kFileTypeMpg3       ? &listing.songs
                                   : file.type == core::kFileTypePlaylist ? &listing.playlists
                                                                          : nullptr;
    if (kept == nullptr) continue;
    SongEntry entry = song_entry_from_file(file);
    entry.mem_unit = mem_unit;
    kept->push_back(std::move(entry));
  }
  return listing;
}

std::optional<WalkAnswer> UnitWalkCache::fresh(std::uint8_t mem_unit, ListingKind kind) const {
  const auto walk = files_.fresh(mem_unit);
  if (!walk) return std::nullopt;
  UnitListing listing = unit_listing_from_files(*walk->files, mem_unit);
  // The count is taken from the walk itself, not from changes(), which may already include a later
  // emptying.
  return WalkAnswer{
      kind == ListingKind::songs ? std::move(listing.songs) : std::move(listing.playlists),
      walk->changes};
}

}  // namespace vexan::desktop
