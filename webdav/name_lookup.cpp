/*
 * Finds songs and playlists by name with a linear pass over a unit's file list, where the first
 * match wins. The lookup functions keep a read error apart from a missing name; the find functions
 * wrap them and drop that difference.
 */
#include "webdav/name_lookup.h"

#include "webdav/dav_entry.h"
#include "webdav/dav_path.h"

namespace vexan::webdav {

bool is_song_named(const core::RioFile& file, std::string_view path_name) {
  return file.type == core::kFileTypeMpg3 && song_path_name(file.name) == path_name;
}

core::Result<std::optional<std::uint32_t>> lookup_song_file_no(const core::HeldPlayer& player,
                                                               std::string_view name,
                                                               std::uint8_t mem_unit) {
  auto files = player.files(mem_unit);
  // Returned at once, since with a single unit to search there is nowhere else the song could be
  // found.
  if (!files) return std::move(files).error();
  for (const core::RioFile& file : **files) {
    if (is_song_named(file, name)) {
      return std::optional<std::uint32_t>(file.file_no);
    }
  }
  return std::optional<std::uint32_t>();
}

core::Result<std::optional<PlaylistLocation>> lookup_playlist_file(const core::HeldPlayer& player,
                                                                   std::string_view name) {
  std::optional<core::CoreError> failure;
  for (const std::uint8_t unit : {std::uint8_t{0}, std::uint8_t{1}}) {
    auto files = player.files(unit);
    if (!files) {
      // Only the first error is kept, and the search goes on: a playlist on unit 1 is still found
      // when unit 0 cannot be read.
      if (!failure) failure = std::move(files).error();
      continue;
    }
    for (const core::RioFile& file : **files) {
      if (file.type == core::kFileTypePlaylist && name_in_path(file.name) == name) {
        return std::optional<PlaylistLocation>(PlaylistLocation{file.file_no, unit});
      }
    }
  }
  // Reached only without a match. After a failed read the absence is not certain, so the error is
  // answered instead of "none".
  if (failure) return *std::move(failure);
  return std::optional<PlaylistLocation>();
}

std::optional<std::uint32_t> find_song_file_no(const core::HeldPlayer& player,
                                               std::string_view name, std::uint8_t mem_unit) {
  auto found = lookup_song_file_no(player, name, mem_unit);
  // An error and a missing song both end as nullopt, so a caller that must tell them apart needs
  // lookup_song_file_no.
  return found ? *found : std::nullopt;
}

std::optional<PlaylistLocation> find_playlist_file(const core::HeldPlayer& player,
                                                   std::string_view name) {
  auto found = lookup_playlist_file(player, name);
  return found ? *found : std::nullopt;
}

}  // namespace vexan::webdav
