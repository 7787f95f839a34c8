#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/device/transport.h"

namespace vexan::webdav {

// The file number of the first song in slot order on the unit whose name without "D:\" is
// `name`, byte for byte. A unit that cannot be listed holds none.
std::optional<std::uint32_t> find_song_file_no(core::Transport& transport, std::string_view name,
                                               std::uint8_t mem_unit);

struct PlaylistLocation {
  std::uint32_t file_no = 0;
  std::uint8_t mem_unit = 0;
  friend bool operator==(const PlaylistLocation&, const PlaylistLocation&) = default;
};

// The playlist stored under exactly `name`, internal memory first, then the SD card.
std::optional<PlaylistLocation> find_playlist_file(core::Transport& transport,
                                                   std::string_view name);

}  // namespace vexan::webdav
