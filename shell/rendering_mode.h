#pragma once

#include <webkit2/webkit2.h>

namespace vexan::shell {

// How the web view draws. CPU rendering by default: the page is a flat window with one small
// animated mark, and on the machines measured (software GL among them) compositing through GL
// cost about five times the CPU at idle, a second of start-up and some 100 MiB. The environment
// variable VEXAN_WEBVIEW_COMPOSITING set to "on" (composite when the page asks) or "always"
// brings GL compositing back; anything else keeps CPU rendering.
WebKitHardwareAccelerationPolicy acceleration_policy(const char* compositing_setting);

}  // namespace vexan::shell
