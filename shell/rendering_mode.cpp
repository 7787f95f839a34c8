/*
 * Maps the compositing setting to a WebKit policy by exact, case-sensitive match; `automation`
 * matters only when no name matched.
 */
#include "shell/rendering_mode.h"

#include <string_view>

namespace vexan::shell {

WebKitHardwareAccelerationPolicy acceleration_policy(const char* compositing_setting,
                                                     bool automation) {
  // A string_view cannot be built from a null pointer, which is how an unset variable arrives.
  const std::string_view setting = compositing_setting ? compositing_setting : "";
  if (setting == "always") return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
  if (setting == "on") return WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
  if (setting == "off") return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
  return automation ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND
                    : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

}  // namespace vexan::shell
