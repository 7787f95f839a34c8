#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/device/held_player.h"
#include "core/protocol/file_record.h"
#include "core/result.h"

namespace vexan::webdav {

// Whether `file` is a song that a decoded path names `path_name`: its name without "D:\",
// each "/" in it as the marker of an escaped slash, byte for byte.
bool is_song_named(const core::RioFile& file, std::string_view path_name);

struct PlaylistLocation {
  std::uint32_t file_no = 0;
  std::uint8_t mem_unit = 0;
  friend bool operator==(const PlaylistLocation&, const PlaylistLocation&) = default;
};

// The file number of the first song in slot order on the unit whose name without "D:\" is
// `name`, byte for byte; none when the unit holds no such song, the listing's error when the
// unit could not be read (so that a failing player is not taken for a missing song).
core::Result<std::optional<std::uint32_t>> lookup_song_file_no(const core::HeldPlayer& player,
                                                               std::string_view name,
                                                               std::uint8_t mem_unit);
// The playlist stored under exactly `name`, internal memory first, then the SD card. A unit
// that cannot be read does not stop the search; the error is answered only when no unit
// holds the playlist and one of them could not be read.
core::Result<std::optional<PlaylistLocation>> lookup_playlist_file(const core::HeldPlayer& player,
                                                                   std::string_view name);

// The same lookups where a unit that cannot be read counts as holding none.
std::optional<std::uint32_t> find_song_file_no(const core::HeldPlayer& player,
                                               std::string_view name, std::uint8_t mem_unit);
std::optional<PlaylistLocation> find_playlist_file(const core::HeldPlayer& player,
                                                   std::string_view name);

}  // namespace vexan::webdav
