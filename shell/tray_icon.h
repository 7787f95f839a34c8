#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "desktop/framework/shell_port.h"

// libayatana-appindicator's type, kept out of this header.
typedef struct _AppIndicator AppIndicator;

namespace vexan::shell {

// The icon "main" in the notification area with its menu "显示窗口" and "断开并退出".
// Without a tray host on the desktop it logs a warning and the program goes on.
// Main thread only.
class TrayIcon {
 public:
  TrayIcon(std::function<void()> on_show, std::function<void()> on_quit);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Hosts of app indicators show the tooltip as the title (and, while a transfer runs, the
  // label "2/5"); the status-icon fallback shows it as its tooltip.
  void set_state(const desktop::TrayState& state);
  const std::string& tooltip() const { return tooltip_; }

 private:
  static void on_show_cb(GtkMenuItem*, gpointer self);
  static void on_quit_cb(GtkMenuItem*, gpointer self);
  static void on_menu_shown_cb(GtkWidget*, gpointer self);
  static void on_connection_cb(AppIndicator*, gboolean connected, gpointer self);

  std::function<void()> on_show_;
  std::function<void()> on_quit_;
  AppIndicator* indicator_ = nullptr;
  GtkWidget* menu_ = nullptr;
  std::string tooltip_;
};

}  // namespace vexan::shell
