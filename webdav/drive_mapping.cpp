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

}  // namespace vexan::webdav
