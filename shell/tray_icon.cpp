/*
 * Puts an icon with a two-item menu on the tray and keeps its tooltip and label in step with the
 * program's state. The constructor builds the menu and writes the icon file before it creates and
 * activates the indicator, which needs both, and then sets a first state. Clicks arrive in static
 * GTK callbacks that get the object as their data pointer and forward to the two stored functions.
 */
#include "shell/tray_icon.h"

#include <libayatana-appindicator/app-indicator.h>

#include "core/log.h"
#include "shell/app_icon.h"
#include "shell/app_info.h"
#include "shell/tray_indicator.h"
#include "shell/tray_text.h"

namespace vexan::shell {

namespace {

std::shared_ptr<spdlog::logger> logger() {
  return core::log::get("vexan_shell::tray");
}

// The indicator is given an icon name and a folder rather than pixels, so the picture needs a
// place on disk; the user's cache directory holds it.
std::string icon_folder() {
  const std::string identifier(APP_IDENTIFIER);
  char* path = g_build_filename(g_get_user_cache_dir(), identifier.c_str(), "icons", nullptr);
  std::string out(path);
  g_free(path);
  return out;
}

}  // namespace

TrayIcon::TrayIcon(std::function<void()> on_show, std::function<void()> on_quit)
    : on_show_(std::move(on_show)), on_quit_(std::move(on_quit)) {
  menu_ = gtk_menu_new();
  // A new menu has only a floating reference; sinking it makes this object an owner, so the
  // pointer stays valid until the destructor releases it.
  g_object_ref_sink(menu_);
  GtkWidget* show = gtk_menu_item_new_with_label("显示窗口");
  GtkWidget* quit = gtk_menu_item_new_with_label("断开并退出");
  g_signal_connect(show, "activate", G_CALLBACK(&TrayIcon::on_show_cb), this);
  g_signal_connect(quit, "activate", G_CALLBACK(&TrayIcon::on_quit_cb), this);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu_), show);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu_), quit);
  gtk_widget_show_all(menu_);
  g_signal_connect(menu_, "show", G_CALLBACK(&TrayIcon::on_menu_shown_cb), this);

  const std::string folder = icon_folder();
  write_app_icon_png(folder);
  indicator_ = tray_indicator_new("main", TRAY_ICON_NAME, folder.c_str());
  // Connected before the icon is activated, so that a connection change which follows is logged.
  g_signal_connect(indicator_, "connection-changed", G_CALLBACK(&TrayIcon::on_connection_cb), this);
  app_indicator_set_menu(indicator_, GTK_MENU(menu_));
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
  // Gives the tooltip and label a value before the first real state arrives.
  set_state(desktop::TrayState{});
}

TrayIcon::~TrayIcon() {
  // Dropping the indicator takes the icon off the tray.
  if (indicator_) {
    // Handlers go first, because the indicator may outlive this unref if something else holds it,
    // and they carry a pointer to this object.
    g_signal_handlers_disconnect_by_data(indicator_, this);
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(indicator_);
  }
  if (menu_) {
    // Destroying the menu makes GTK drop its items and their handlers; the unref then gives back
    // the reference taken in the constructor.
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
  }
}

void TrayIcon::set_state(const desktop::TrayState& state) {
  tooltip_ = tray_tooltip(state);
  tray_indicator_set_tooltip(indicator_, tooltip_);
  // The indicator's label carries a running transfer's progress where hosts show no tooltip.
  const std::string label = tray_label(state);
  // The last argument is a sizing guide, a text as wide as the label is expected to get, so a host
  // can reserve room and the icon need not shift as numbers grow.
  app_indicator_set_label(indicator_, label.c_str(), "0000/0000");
  logger()->debug("tray tooltip: {}", tooltip_);
  if (tray_indicator_status_icon(indicator_)) {
    logger()->debug("status icon tooltip: {}", tray_indicator_status_icon_tooltip(indicator_));
  }
}

void TrayIcon::on_show_cb(GtkMenuItem*, gpointer self) {
  // An empty function is skipped, since calling one would throw.
  if (auto& show = static_cast<TrayIcon*>(self)->on_show_) show();
}

void TrayIcon::on_quit_cb(GtkMenuItem*, gpointer self) {
  if (auto& quit = static_cast<TrayIcon*>(self)->on_quit_) quit();
}

void TrayIcon::on_menu_shown_cb(GtkWidget*, gpointer self) {
  // The status-icon fallback opens this menu on both buttons; a left click also brings the
  // window forward, a right click only shows the menu. (A tray host that draws the menu itself
  // never shows this widget.)
  GdkEvent* event = gtk_get_current_event();
  // Without a current event there is no button to inspect, so the window is left alone.
  if (!event) return;
  guint button = 0;
  const bool is_button = (event->type == GDK_BUTTON_PRESS || event->type == GDK_BUTTON_RELEASE) &&
                         gdk_event_get_button(event, &button);
  // gtk_get_current_event returns a copy that the caller frees, here only after the type and
  // button have been read.
  gdk_event_free(event);
  // on_show_cb ignores its menu item, so null can stand in for it.
  if (is_button && button == GDK_BUTTON_PRIMARY) on_show_cb(nullptr, self);
}

void TrayIcon::on_connection_cb(AppIndicator*, gboolean connected, gpointer) {
  if (connected) {
    logger()->info("tray icon shown by the desktop's tray host");
  } else {
    logger()->warn("no tray host on the desktop; the tray icon falls back to a status icon");
  }
}

}  // namespace vexan::shell
