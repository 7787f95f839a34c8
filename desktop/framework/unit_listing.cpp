/*
 * Turns the raw records of a slot walk into page entries of one kind, either from records passed
 * in or from the walk cache while its walk is fresh.
 */
#include "desktop/framework/unit_listing.h"

#include "desktop/framework/song_entry_from_file.h"

namespace vexan::desktop {

std::vector<SongEntry> entries_of_kind(const std::vector<core::RioFile>& files,
                                       std::uint8_t mem_unit, ListingKind kind) {
  const std::uint32_t wanted =
      kind == ListingKind::songs ? core::kFileTypeMpg3 : core::kFileTypePlaylist;
  std::vector<SongEntry> entries;
  for (const auto& file : files) {
    if (file.type != wanted) continue;
    SongEntry entry = song_entry_from_file(file);
    // The conversion leaves mem_unit at 0, so without this unit 1's entries would claim unit 0.
    entry.mem_unit = mem_unit;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<std::vector<SongEntry>> fresh_entries(const core::UnitWalkCache& walks,
                                                    std::uint8_t mem_unit, ListingKind kind) {
  const auto walk = walks.fresh(mem_unit);
  // No fresh walk gives nullopt; a fresh walk without matching files gives an empty list.
  if (!walk) return std::nullopt;
  return entries_of_kind(*walk->files, mem_unit, kind);
}

}  // namespace vexan::desktop
