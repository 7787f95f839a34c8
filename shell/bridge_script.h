#pragma once

namespace vexan::shell {

// The text of bridge_script.js, which the build embeds.
extern const char* const BRIDGE_SCRIPT;

}  // namespace vexan::shell
