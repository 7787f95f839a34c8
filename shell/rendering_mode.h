#pragma once

#include <webkit2/webkit2.h>

namespace vexan::shell {

// How the web view draws. CPU rendering by default: the page is a flat window with one small
// animated mark, and on the machines measured (software GL among them) compositing through GL
// cost about five times the CPU at idle, a second of start-up and some 100 MiB. The environment
// variable VEXAN_WEBVIEW_COMPOSITING chooses: "on" composites when the page asks, "always"
// composites everything, "off" renders on the CPU. Unset or anything else: CPU rendering, except
// in a view driven by WebDriver, which composites when the page asks, because WebKitWebDriver's
// screenshots wait for a composited frame and never return from a view that renders on the CPU.
WebKitHardwareAccelerationPolicy acceleration_policy(const char* compositing_setting,
                                                     bool automation);

}  // namespace vexan::shell
