/*
 * Checks that the command hands the page's state to the tray unchanged, and hands over nothing
 * when an argument is bad. The harness's shell records the states it receives, and the tests
 * compare that record.
 */
#include "desktop/commands/tray_tooltip.h"

#include <gtest/gtest.h>

#include "testing/command_harness.h"

namespace vexan::desktop {
namespace {

// Which line of the tooltip a state shows is the shell's (tray_text_test.cpp); the command
// hands over what the page said, a zero total included.
TEST(TrayTooltip, CommandHandsThePagesStateToTheTray) {
  // The two numbers are not checked against each other: [7,5] passes with more finished than there
  // are in all. A pair is also kept while disconnected.
  const struct {
    const char* args;
    TrayState state;
  } cases[] = {
      {R"({"connected":false,"transferring":[2,5]})", {false, TrayTransfer{2, 5}}},
      {R"({"connected":true,"transferring":[7,5]})", {true, TrayTransfer{7, 5}}},
      {R"({"connected":true,"transferring":[3,0]})", {true, TrayTransfer{3, 0}}},
      {R"({"connected":true,"transferring":null})", {true, std::nullopt}},
      {R"({"connected":true})", {true, std::nullopt}},
      {R"({"connected":false})", {false, std::nullopt}},
      {R"({"connected":false,"transferring":[0,0]})", {false, TrayTransfer{0, 0}}},
      {R"({"connected":false,"transferring":[0,4294967295]})",
       {false, TrayTransfer{0, 4294967295u}}},
  };
  for (const auto& c : cases) {
    // A new harness for each case, so that the record holds exactly one state.
    testing::CommandHarness harness;
    EXPECT_EQ(harness.invoke("update_tray_tooltip", c.args), (testing::Answer{true, "null"}))
        << c.args;
    EXPECT_EQ(harness.shell().tray_states(), std::vector<TrayState>{c.state}) << c.args;
  }
}

TEST(TrayTooltip, BadArgumentsLeaveTheTrayAlone) {
  testing::CommandHarness harness;
  // "connected" is required, while "transferring" may be left out.
  EXPECT_FALSE(harness.invoke("update_tray_tooltip", R"({"transferring":[1,2]})").ok);
  EXPECT_FALSE(
      harness.invoke("update_tray_tooltip", R"({"connected":true,"transferring":[1]})").ok);
  EXPECT_TRUE(harness.shell().tray_states().empty());
}

}  // namespace
}  // namespace vexan::desktop
