/*
 * Builds the undecorated GTK window around the web view and turns window signals and page requests
 * into actions. Closing by the user takes one path: delete-event leads to request_close, which
 * asks the page, and its consent leads to destroy. The destroy signal then clears window_,
 * detaches the page channel and calls on_destroyed_. A null window_ marks the window as gone, and
 * the actions check it before they touch GTK. Changes of size or of the maximized or fullscreen
 * state go the other way, to the page as a resized event.
 */
#include "shell/main_window.h"

#include <string>
#include <utility>

#include "core/log.h"
#include "shell/app_icon.h"
#include "shell/app_info.h"

namespace vexan::shell {

namespace {

constexpr int DEFAULT_WIDTH = 1024;
constexpr int DEFAULT_HEIGHT = 720;
constexpr int MIN_WIDTH = 640;
constexpr int MIN_HEIGHT = 480;

std::shared_ptr<spdlog::logger> logger() {
  return core::log::get("vexan_shell::window");
}

// Matches whole names in lower case and leaves edge untouched when none fits, so the caller must
// check the result.
bool edge_from_text(std::string_view text, GdkWindowEdge& edge) {
  static constexpr std::pair<std::string_view, GdkWindowEdge> EDGES[] = {
      {"n", GDK_WINDOW_EDGE_NORTH},       {"s", GDK_WINDOW_EDGE_SOUTH},
      {"e", GDK_WINDOW_EDGE_EAST},        {"w", GDK_WINDOW_EDGE_WEST},
      {"ne", GDK_WINDOW_EDGE_NORTH_EAST}, {"nw", GDK_WINDOW_EDGE_NORTH_WEST},
      {"se", GDK_WINDOW_EDGE_SOUTH_EAST}, {"sw", GDK_WINDOW_EDGE_SOUTH_WEST},
  };
  for (const auto& [name, value] : EDGES) {
    if (name == text) {
      edge = value;
      return true;
    }
  }
  return false;
}

// Where the pointer is now, when its first button is still held: the page asks to drag after
// its own mouse-down, and a move started after a quick click has ended would hang on the
// pointer until the next click.
bool held_pointer_position(GtkWindow* window, int& x, int& y) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  // A window that is not realized yet has no GdkWindow, and a seat may have no pointer; no drag
  // starts then.
  if (!pointer || !gdk_window) return false;
  GdkModifierType mask{};
  // Only the button mask is wanted here. This call's position would be relative to the window,
  // while the drag functions take root coordinates, which the device gives below.
  gdk_window_get_device_position(gdk_window, pointer, nullptr, nullptr, &mask);
  if (!(mask & GDK_BUTTON1_MASK)) return false;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return true;
}

}  // namespace

MainWindow::MainWindow(GtkApplication* app, WebKitWebView* view, std::function<void()> on_destroyed)
    : window_(GTK_WINDOW(gtk_application_window_new(app))),
      view_(view),
      page_(view),
      on_destroyed_(std::move(on_destroyed)) {
  const std::string title(MAIN_WINDOW_TITLE);
  gtk_window_set_title(window_, title.c_str());
  gtk_window_set_default_size(window_, DEFAULT_WIDTH, DEFAULT_HEIGHT);
  GdkGeometry geometry{};
  geometry.min_width = MIN_WIDTH;
  geometry.min_height = MIN_HEIGHT;
  gtk_window_set_geometry_hints(window_, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  // Without a system title bar and borders, the page's own controls move and resize the window
  // through start_dragging and start_resize_dragging.
  gtk_window_set_decorated(window_, FALSE);
  gtk_window_set_resizable(window_, TRUE);
  gtk_window_set_position(window_, GTK_WIN_POS_NONE);

  GdkPixbuf* icon = make_app_icon();
  gtk_window_set_icon(window_, icon);
  // gtk_window_set_icon takes its own reference, so the one held here can go.
  g_object_unref(icon);

  // Transparent: an RGBA visual where the screen has one (a compositor may still be missing;
  // the page then shows on black corners, which is harmless).
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window_));
  // A visual takes effect only if set before the widget is realized, so this must stay ahead of
  // gtk_widget_show_all.
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) {
    gtk_widget_set_visual(GTK_WIDGET(window_), rgba);
  }
  // Keeps GTK from painting the theme's background behind the page.
  gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // Connected before the window is shown, so the first configure-event is caught as well.
  g_signal_connect(window_, "delete-event", G_CALLBACK(&MainWindow::on_delete_cb), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&MainWindow::on_destroy_cb), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&MainWindow::on_configure_cb), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&MainWindow::on_state_cb), this);
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_window_present(window_);
}

MainWindow::~MainWindow() {
  if (window_) {
    // The handlers go first: gtk_widget_destroy emits the destroy signal, which would otherwise
    // run on_destroy_cb and on_destroyed_ on an object under destruction.
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

void MainWindow::present() {
  if (window_) gtk_window_present(window_);
}

bool MainWindow::is_maximized() const {
  return window_ && gtk_window_is_maximized(window_);
}

void MainWindow::minimize() {
  if (window_) gtk_window_iconify(window_);
}

void MainWindow::toggle_maximize() {
  if (!window_) return;
  if (gtk_window_is_maximized(window_)) {
    gtk_window_unmaximize(window_);
  } else {
    gtk_window_maximize(window_);
  }
}

void MainWindow::request_close() {
  // While the page has yet to answer, further requests are dropped, so repeated clicks ask it
  // once.
  if (!window_ || close_pending_) return;
  close_pending_ = true;
  page_.ask_close([this](bool go_on) {
    // Cleared before the answer is acted on, so after a refusal the next close request asks again.
    close_pending_ = false;
    if (go_on) {
      destroy();
    } else {
      logger()->info("the page kept the window open");
    }
  });
}

void MainWindow::destroy() {
  // The destroy signal runs inside this call, so window_ is null once it returns and a second call
  // does nothing.
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

void MainWindow::start_dragging() {
  int x = 0;
  int y = 0;
  if (window_ && held_pointer_position(window_, x, y)) {
    gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
  }
}

bool MainWindow::start_resize_dragging(std::string_view edge_text) {
  GdkWindowEdge edge{};
  if (!edge_from_text(edge_text, edge)) return false;
  int x = 0;
  int y = 0;
  if (window_ && held_pointer_position(window_, x, y)) {
    gtk_window_begin_resize_drag(window_, edge, 1, x, y, GDK_CURRENT_TIME);
  }
  // True means that the edge name is known, not that a drag began: "se" with no button held
  // returns true and does nothing.
  return true;
}

gboolean MainWindow::on_delete_cb(GtkWidget*, GdkEvent*, gpointer self) {
  // Never closed straight away: the page's guard decides.
  static_cast<MainWindow*>(self)->request_close();
  // TRUE stops GTK's default handling, which would destroy the window.
  return TRUE;
}

void MainWindow::on_destroy_cb(GtkWidget*, gpointer self_ptr) {
  auto* self = static_cast<MainWindow*>(self_ptr);
  // Cleared before on_destroyed_ runs, so anything it asks of this object finds the window gone.
  self->window_ = nullptr;
  self->page_.detach();
  logger()->info("main window destroyed");
  if (self->on_destroyed_) self->on_destroyed_();
}

gboolean MainWindow::on_configure_cb(GtkWidget*, GdkEventConfigure* event, gpointer self_ptr) {
  auto* self = static_cast<MainWindow*>(self_ptr);
  // A configure-event also comes when the window merely moves; comparing with the last size keeps
  // moves from the page. The stored size starts at 0 by 0, so the first event is delivered.
  if (event->width != self->last_width_ || event->height != self->last_height_) {
    self->last_width_ = event->width;
    self->last_height_ = event->height;
    self->page_.deliver("vexan://resized", "null");
  }
  return FALSE;
}

gboolean MainWindow::on_state_cb(GtkWidget*, GdkEventWindowState* event, gpointer self_ptr) {
  // changed_mask tells which states changed, not their new values, so maximizing and restoring
  // both count, while a change of focus alone does not.
  if (event->changed_mask & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) {
    static_cast<MainWindow*>(self_ptr)->page_.deliver("vexan://resized", "null");
  }
  return FALSE;
}

}  // namespace vexan::shell
