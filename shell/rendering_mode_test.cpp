#include "shell/rendering_mode.h"

#include <gtest/gtest.h>

namespace vexan::shell {
namespace {

TEST(RenderingMode, CpuUnlessCompositingIsAskedFor) {
  const struct {
    const char* setting;
    WebKitHardwareAccelerationPolicy policy;
  } cases[] = {
      {nullptr, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER},
      {"", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER},
      {"off", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER},
      {"ON", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER},
      {"on", WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND},
      {"always", WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(acceleration_policy(c.setting), c.policy) << (c.setting ? c.setting : "(unset)");
  }
}

}  // namespace
}  // namespace vexan::shell
