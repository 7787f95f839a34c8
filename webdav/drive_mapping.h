#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "webdav/process_runner.h"

namespace vexan::webdav {

inline constexpr std::string_view kWebDavUrl = "http://127.0.0.1:8765";
inline constexpr std::string_view kMappedText = "已映射到 Z: 盘";
// The share as GVfs names it.
inline constexpr std::string_view kWebDavGvfsUrl = "dav://127.0.0.1:8765/";

// Maps the share as drive Z: with `net use Z: <url> /persistent:no`; "已映射到 Z: 盘", or the
// error text for the page. Blocks while `net` runs.
core::Result<std::string> map_webdav_drive(ProcessRunner& runner,
                                           std::string_view url = kWebDavUrl);

// Mounts the share in the file manager with `gio mount <url>` (GVfs); "已挂载到文件管理器
// (<url>)", also when the location is mounted already (`gio info <url>` succeeds), or
// "挂载失败: " with gio's error output. Blocks while `gio` runs.
core::Result<std::string> mount_webdav_gvfs(ProcessRunner& runner,
                                            std::string_view url = kWebDavGvfsUrl);

// The platform's way of showing the share in the file manager: a mapped drive on Windows,
// a GVfs mount elsewhere.
core::Result<std::string> mount_webdav_share(ProcessRunner& runner);

}  // namespace vexan::webdav
