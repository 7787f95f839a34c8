#pragma once

#include <string_view>

#include "core/device/held_player.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::webdav {

// Drops every entry of the playlist that refers to the song (looked up by its name without
// "D:\", internal memory first) and rewrites the playlist file in place. A playlist, song or
// entry that is not there comes back as FileNotFound in words; every other failure as the
// device operation's own error, so that a failing player is not taken for a missing entry.
core::Status remove_from_playlist(const core::HeldPlayer& player, std::string_view playlist_name,
                                  std::string_view song_name,
                                  const core::Clock& clock = core::system_clock());

}  // namespace vexan::webdav
