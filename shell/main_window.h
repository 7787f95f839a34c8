#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "shell/page_channel.h"
#include "shell/window_actions.h"

namespace vexan::shell {

// The window "main": no system decorations, a transparent background, the page's web view
// inside. Every close request (the page's close button, Alt+F4, the taskbar) passes the page's
// close guard; the window is destroyed only when the guard lets it pass or the page destroys
// it, and `on_destroyed` then ends the program. Main thread only.
class MainWindow final : public WindowActions {
 public:
  MainWindow(GtkApplication* app, WebKitWebView* view, std::function<void()> on_destroyed);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  PageChannel& page() { return page_; }
  bool alive() const { return window_ != nullptr; }

  // Shows the window and gives it the keyboard focus.
  void present();

  bool is_maximized() const override;
  void minimize() override;
  void toggle_maximize() override;
  void request_close() override;
  void destroy() override;
  void start_dragging() override;
  bool start_resize_dragging(std::string_view edge) override;

 private:
  static gboolean on_delete_cb(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy_cb(GtkWidget*, gpointer self);
  static gboolean on_configure_cb(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static gboolean on_state_cb(GtkWidget*, GdkEventWindowState* event, gpointer self);

  GtkWindow* window_;
  WebKitWebView* view_;
  PageChannel page_;
  std::function<void()> on_destroyed_;
  bool close_pending_ = false;
  int last_width_ = 0;
  int last_height_ = 0;
};

}  // namespace vexan::shell
