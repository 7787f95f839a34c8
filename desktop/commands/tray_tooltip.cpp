/*
 * Reads both arguments before handing one complete state to the shell, so a bad argument changes
 * nothing.
 */
#include "desktop/commands/tray_tooltip.h"

namespace vexan::desktop {

core::Result<Json> update_tray_tooltip(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const bool connected, args.boolean("connected"));
  VEXAN_TRY_ASSIGN(const auto transferring, args.optional_u32_pair("transferring"));
  TrayState state{.connected = connected, .transfer = std::nullopt};
  // Absent and null both leave the transfer empty, while [0,0] still counts as one.
  if (transferring) state.transfer = TrayTransfer{transferring->first, transferring->second};
  context.shell.set_tray_state(state);
  return Json(nullptr);
}

}  // namespace vexan::desktop
