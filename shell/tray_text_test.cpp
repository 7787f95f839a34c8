/*
 * Checks the tooltip and the label side by side for each state, then both texts of a default
 * TrayState.
 */
#include "shell/tray_text.h"

#include <gtest/gtest.h>

namespace vexan::shell {
namespace {

using desktop::TrayState;
using desktop::TrayTransfer;

// The rows pair a transfer with both connection values to show that it wins over the connection,
// and a total of zero with both to show that the connection then decides.
TEST(TrayText, TheFirstMatchingLineIsTheTooltipAndOnlyATransferHasALabel) {
  const struct {
    TrayState state;
    const char* tooltip;
    const char* label;
  } cases[] = {
      {{false, TrayTransfer{2, 5}}, "vexan - 正在传输 (2/5)", "2/5"},
      {{true, TrayTransfer{7, 5}}, "vexan - 正在传输 (7/5)", "7/5"},
      {{false, TrayTransfer{0, 4294967295u}}, "vexan - 正在传输 (0/4294967295)", "0/4294967295"},
      {{true, TrayTransfer{3, 0}}, "vexan - 已连接 Rio S-Series", ""},
      {{true, std::nullopt}, "vexan - 已连接 Rio S-Series", ""},
      {{false, std::nullopt}, "vexan - 未连接设备", ""},
      {{false, TrayTransfer{0, 0}}, "vexan - 未连接设备", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tray_tooltip(c.state), c.tooltip) << c.tooltip;
    EXPECT_EQ(tray_label(c.state), c.label) << c.tooltip;
  }
}

TEST(TrayText, TheTrayStartsWithoutADevice) {
  EXPECT_EQ(tray_tooltip(TrayState{}), "vexan - 未连接设备");
  EXPECT_EQ(tray_label(TrayState{}), "");
}

}  // namespace
}  // namespace vexan::shell
