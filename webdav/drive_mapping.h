#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "webdav/process_runner.h"

namespace vexan::webdav {

inline constexpr std::string_view kWebDavUrl = "http://127.0.0.1:8765";
inline constexpr std::string_view kMappedText = "已映射到 Z: 盘";

// Maps the share as drive Z: with `net use Z: <url> /persistent:no`; "已映射到 Z: 盘", or the
// error text for the page. Blocks while `net` runs.
core::Result<std::string> map_webdav_drive(ProcessRunner& runner,
                                           std::string_view url = kWebDavUrl);

}  // namespace vexan::webdav
