/*
 * Runs a table of tooltips through tray_label_for_tooltip and compares each label with the
 * expected text.
 */
#include "shell/tray_label.h"

#include <gtest/gtest.h>

namespace vexan::shell {
namespace {

// Progress is copied, not checked: "7/5" passes although it counts past its total, while a missing
// number or parenthesis gives an empty label.
TEST(TrayLabel, ShowsTheTransferProgressOnly) {
  const struct {
    const char* tooltip;
    const char* label;
  } cases[] = {
      {"vexan - 正在传输 (2/5)", "2/5"},
      {"vexan - 正在传输 (7/5)", "7/5"},
      {"vexan - 正在传输 (0/4294967295)", "0/4294967295"},
      {"vexan - 已连接 Rio S-Series", ""},
      {"vexan - 未连接设备", ""},
      {"vexan - 正在传输 (2/)", ""},
      {"vexan - 正在传输 (a/5)", ""},
      {"vexan - 正在传输 (2/5", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tray_label_for_tooltip(c.tooltip), c.label) << c.tooltip;
  }
}

}  // namespace
}  // namespace vexan::shell
