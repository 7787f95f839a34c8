#pragma once

#include <string_view>

namespace vexan::shell {

// What the program says about itself: the page shows the version in its title bar, and the
// identifier names the folders of the web view's storage.
inline constexpr std::string_view APP_VERSION = "0.1.0";
inline constexpr std::string_view APP_IDENTIFIER = "org.vexan.desktop";
inline constexpr std::string_view MAIN_WINDOW_TITLE = "vexan - Diamond Rio S-Series Manager";

// The page is served over the program's own scheme, from one host.
inline constexpr std::string_view APP_SCHEME = "vexan";
inline constexpr std::string_view APP_HOST = "app";
inline constexpr std::string_view APP_START_URI = "vexan://app/index.html";

}  // namespace vexan::shell
