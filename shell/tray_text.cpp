/*
 * Builds the tray's tooltip and short label from a TrayState; both ask shown_transfer first, so
 * the label is filled exactly when the tooltip shows progress.
 */
#include "shell/tray_text.h"

#include <optional>

#include <fmt/format.h>

namespace vexan::shell {

namespace {

// A transfer with a zero total shows as no transfer.
std::optional<desktop::TrayTransfer> shown_transfer(const desktop::TrayState& state) {
  if (state.transfer && state.transfer->total != 0) return state.transfer;
  return std::nullopt;
}

}  // namespace

std::string tray_tooltip(const desktop::TrayState& state) {
  // When connected with 3 of 0 finished, the transfer is dropped here and the connection line
  // below is used.
  if (const auto transfer = shown_transfer(state)) {
    return fmt::format("vexan - 正在传输 ({}/{})", transfer->finished, transfer->total);
  }
  if (state.connected) return "vexan - 已连接 Rio S-Series";
  return "vexan - 未连接设备";
}

std::string tray_label(const desktop::TrayState& state) {
  const auto transfer = shown_transfer(state);
  if (!transfer) return {};
  return fmt::format("{}/{}", transfer->finished, transfer->total);
}

}  // namespace vexan::shell
