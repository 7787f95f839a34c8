#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

namespace vexan::shell {

// The program's icon: 16 by 16 pixels of solid #0066CC, for the window and the tray.
// The caller owns the returned reference.
GdkPixbuf* make_app_icon();

// Writes the icon as "<folder>/vexan-tray.png" for the tray, which takes icons by name;
// false when the file cannot be written.
bool write_app_icon_png(const std::string& folder);

inline constexpr const char* TRAY_ICON_NAME = "vexan-tray";

}  // namespace vexan::shell
