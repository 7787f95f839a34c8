#include "desktop/commands/tray_tooltip.h"

#include <gtest/gtest.h>

#include "desktop/testing_harness.h"

namespace vexan::desktop {
namespace {

TEST(TrayTooltip, CommandSetsTheTextOfTheFirstMatchingLine) {
  const struct {
    const char* args;
    const char* tooltip;
  } cases[] = {
      {R"({"connected":false,"transferring":[2,5]})", "vexan - 正在传输 (2/5)"},
      {R"({"connected":true,"transferring":[7,5]})", "vexan - 正在传输 (7/5)"},
      {R"({"connected":true,"transferring":[3,0]})", "vexan - 已连接 Rio S-Series"},
      {R"({"connected":true,"transferring":null})", "vexan - 已连接 Rio S-Series"},
      {R"({"connected":true})", "vexan - 已连接 Rio S-Series"},
      {R"({"connected":false})", "vexan - 未连接设备"},
      {R"({"connected":false,"transferring":[0,0]})", "vexan - 未连接设备"},
  };
  for (const auto& c : cases) {
    testing::CommandHarness harness;
    EXPECT_EQ(harness.invoke("update_tray_tooltip", c.args), (testing::Answer{true, "null"}))
        << c.args;
    EXPECT_EQ(harness.shell().tooltips(), std::vector<std::string>{c.tooltip}) << c.args;
  }
}

TEST(TrayTooltip, BadArgumentsLeaveTheTooltipAlone) {
  testing::CommandHarness harness;
  EXPECT_FALSE(harness.invoke("update_tray_tooltip", R"({"transferring":[1,2]})").ok);
  EXPECT_FALSE(
      harness.invoke("update_tray_tooltip", R"({"connected":true,"transferring":[1]})").ok);
  EXPECT_TRUE(harness.shell().tooltips().empty());
}

}  // namespace
}  // namespace vexan::desktop
