#pragma once

#include <string_view>

#include "core/device/transport.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::webdav {

// Drops every entry of the playlist that refers to the song (looked up by its name without
// "D:\", internal memory first) and rewrites the playlist file in place. Failures come back
// with the text the DELETE answer carries: a playlist, song or entry that is not there as
// FileNotFound, every other failure as Other.
core::Status remove_from_playlist(core::Transport& transport, std::string_view playlist_name,
                                  std::string_view song_name,
                                  const core::Clock& clock = core::system_clock());

}  // namespace vexan::webdav
