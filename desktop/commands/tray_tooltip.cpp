#include "desktop/commands/tray_tooltip.h"

#include <fmt/format.h>

namespace vexan::desktop {

std::string tray_tooltip_text(bool connected,
                              std::optional<std::pair<std::uint32_t, std::uint32_t>> transferring) {
  if (transferring && transferring->second != 0) {
    return fmt::format("vexan - 正在传输 ({}/{})", transferring->first, transferring->second);
  }
  if (connected) return "vexan - 已连接 Rio S-Series";
  return "vexan - 未连接设备";
}

core::Result<Json> update_tray_tooltip(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const bool connected, args.boolean("connected"));
  VEXAN_TRY_ASSIGN(const auto transferring, args.optional_u32_pair("transferring"));
  context.shell.set_tray_tooltip(tray_tooltip_text(connected, transferring));
  return Json(nullptr);
}

}  // namespace vexan::desktop
