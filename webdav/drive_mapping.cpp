#include "webdav/drive_mapping.h"

#include <fmt/format.h>

#include "core/protocol/utf8.h"

namespace vexan::webdav {

core::Result<std::string> map_webdav_drive(ProcessRunner& runner, std::string_view url) {
  auto ran = runner.run("net", {"use", "Z:", std::string(url), "/persistent:no"});
  if (const auto* error = std::get_if<std::string>(&ran)) {
    return core::CoreError::other(fmt::format("执行 net use 命令失败: {}", *error));
  }
  const ProcessOutput& output = std::get<ProcessOutput>(ran);
  if (output.exit_code == 0) return std::string(kMappedText);
  return core::CoreError::other(
      fmt::format("挂载失败: {}", core::decode_utf8_lossy(output.standard_error)));
}

core::Result<std::string> mount_webdav_gvfs(ProcessRunner& runner, std::string_view url) {
  auto ran = runner.run("gio", {"mount", std::string(url)});
  // gio not installed: its "error output" is the reason it could not be started.
  if (const auto* error = std::get_if<std::string>(&ran)) {
    return core::CoreError::other(fmt::format("挂载失败: {}", *error));
  }
  const ProcessOutput& output = std::get<ProcessOutput>(ran);
  if (output.exit_code == 0) return fmt::format("已挂载到文件管理器 ({})", url);
  // gio refuses a location that is mounted already, and says so only in words: whether the
  // location is mounted is asked instead, and a mount that is there is what was wanted.
  const auto info = runner.run("gio", {"info", std::string(url)});
  if (const auto* answered = std::get_if<ProcessOutput>(&info);
      answered && answered->exit_code == 0) {
    return fmt::format("已挂载到文件管理器 ({})", url);
  }
  return core::CoreError::other(
      fmt::format("挂载失败: {}", core::decode_utf8_lossy(output.standard_error)));
}

core::Result<std::string> mount_webdav_share(ProcessRunner& runner) {
#ifdef _WIN32
  return map_webdav_drive(runner);
#else
  return mount_webdav_gvfs(runner);
#endif
}

}  // namespace vexan::webdav
