#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/protocol/file_record.h"
#include "webdav/dav_entry.h"

namespace vexan::webdav {

// The longest song name a file record holds: its name field less the "D:\" in front.
inline constexpr std::size_t kMaxSongNameBytes =
    core::file_record::kTitle - core::file_record::kName - kDevicePathPrefix.size();

// Why a song cannot be stored under `name`, or nothing when it can. A name the record cuts
// or that no client could address again would be written and then lost.
std::optional<std::string> song_name_problem(std::string_view name);

// Whether `name` ends with ".mp3" in any ASCII case: the only files the player is given.
bool has_mp3_extension(std::string_view name);

}  // namespace vexan::webdav
