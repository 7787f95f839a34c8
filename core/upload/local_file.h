#pragma once

#include <filesystem>
#include <string>

#include "core/bytes.h"
#include "core/result.h"

namespace vexan::core {

// The name a local file is uploaded under: the path's last component, or "unknown.mp3" when
// the path has none or it is not valid UTF-8.
std::string upload_file_name(const std::filesystem::path& path);

// The path as text for logs, with invalid UTF-8 replaced.
std::string path_display(const std::filesystem::path& path);

// The whole file. A failure, running out of memory for a huge file included, is
// CoreError::Io carrying the system's text.
Result<Bytes> read_local_file(const std::filesystem::path& path);

}  // namespace vexan::core
