/*
 * Builds a plain square icon in memory and saves it as a PNG, creating the target folder first.
 */
#include "shell/app_icon.h"

#include <glib/gstdio.h>

#include "core/log.h"

namespace vexan::shell {

GdkPixbuf* make_app_icon() {
  GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16, 16);
  // The fill colour is packed as RGBA: red 0x00, green 0x66, blue 0xCC, then alpha 0xFF for
  // opaque.
  gdk_pixbuf_fill(icon, 0x0066CCFFu);
  return icon;
}

bool write_app_icon_png(const std::string& folder) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return false;
  char* path = g_build_filename(folder.c_str(), "vexan-tray.png", nullptr);
  GdkPixbuf* icon = make_app_icon();
  GError* error = nullptr;
  const bool ok = gdk_pixbuf_save(icon, path, "png", &error, nullptr);
  if (!ok) {
    core::log::get("vexan_shell::tray")
        ->warn("cannot write the tray icon {}: {}", path, error ? error->message : "unknown error");
    g_clear_error(&error);
  }
  // Success and failure both reach these releases.
  g_object_unref(icon);
  g_free(path);
  return ok;
}

}  // namespace vexan::shell
