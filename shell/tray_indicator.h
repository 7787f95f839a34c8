#pragma once

#include <gtk/gtk.h>

#include <string>

// libayatana-appindicator's type, kept out of this header.
typedef struct _AppIndicator AppIndicator;

namespace vexan::shell {

// An app indicator that also keeps a tooltip. Tray hosts that speak the indicator protocol
// have no tooltip and show the title; without such a host the indicator falls back to a
// status icon, which does show a tooltip on hover, so the text is set there as well.
// Main thread only; the result is a new reference.
AppIndicator* tray_indicator_new(const char* id, const char* icon_name, const char* icon_folder);

void tray_indicator_set_tooltip(AppIndicator* indicator, const std::string& text);

// The status icon of the fallback, or null while a tray host shows the indicator itself.
GtkStatusIcon* tray_indicator_status_icon(AppIndicator* indicator);

// The tooltip the fallback's status icon holds now, read back from it; empty without one.
std::string tray_indicator_status_icon_tooltip(AppIndicator* indicator);

}  // namespace vexan::shell
