/*
 * Runs a table of settings through the policy choice, with and without WebDriver, and compares
 * each result with the expected policy.
 */
#include "shell/rendering_mode.h"

#include <gtest/gtest.h>

namespace vexan::shell {
namespace {

// Upper-case "ON" appears in both halves because it matches no name: it gets the default, which is
// CPU rendering normally and on-demand compositing under automation.
TEST(RenderingMode, CpuUnlessCompositingIsAskedFor) {
  const struct {
    const char* setting;
    bool automation;
    WebKitHardwareAccelerationPolicy policy;
  } cases[] = {
      {nullptr, false, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER},
      {"", false, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER},
      {"off", false, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER},
      {"ON", false, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER},
      {"on", false, WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND},
      {"always", false, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS},
      // Under WebDriver, composited unless CPU rendering is asked for by name.
      {nullptr, true, WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND},
      {"ON", true, WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND},
      {"off", true, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER},
      {"always", true, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS},
  };
  for (const auto& c : cases) {
    // The message names the failing row, with a null setting printed as (unset) to tell it from an
    // empty one.
    EXPECT_EQ(acceleration_policy(c.setting, c.automation), c.policy)
        << (c.setting ? c.setting : "(unset)") << " automation " << c.automation;
  }
}

}  // namespace
}  // namespace vexan::shell
