#pragma once

#include <filesystem>

namespace vexan::core {

// Whether the path's last component has the extension "mp3" in any ASCII case ("MP3", "Mp3"):
// the text after its last "."; a name whose only "." is its first character has none.
bool is_mp3_name(const std::filesystem::path& path);

}  // namespace vexan::core
