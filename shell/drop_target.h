#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "shell/page_channel.h"

namespace vexan::shell {

// Files and folders dragged onto the view from outside: the web view would hand the page
// only names without paths (or navigate to a dropped file), so the shell takes such drags
// over and tells the page "enter" (with the paths), "over", "drop" (with the paths) and
// "leave". Drags inside the page are left to the web view. Main thread only.
class DropTarget {
 public:
  DropTarget(GtkWidget* view, PageChannel& page);
  ~DropTarget();
  DropTarget(const DropTarget&) = delete;
  DropTarget& operator=(const DropTarget&) = delete;

 private:
  static gboolean on_motion_cb(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer);
  static void on_leave_cb(GtkWidget*, GdkDragContext*, guint time, gpointer);
  static gboolean on_drop_cb(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer);
  static void on_data_cb(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData*, guint info,
                         guint time, gpointer);
  static gboolean on_leave_idle_cb(gpointer);

  bool takes(GdkDragContext* context) const;
  void follow(GdkDragContext* context, int x, int y);
  void request_data(GdkDragContext* context, guint time);
  void send(const char* type, bool with_paths);
  void finish_drop(guint time);
  void reset();

  GtkWidget* view_;
  PageChannel& page_;
  GdkAtom uri_list_;
  GdkDragContext* context_ = nullptr;  // the drag being followed, not owned
  bool data_requested_ = false;
  bool have_paths_ = false;
  bool entered_ = false;
  bool drop_pending_ = false;
  guint drop_time_ = 0;
  guint leave_source_ = 0;
  int x_ = 0;
  int y_ = 0;
  std::vector<std::string> paths_;
};

}  // namespace vexan::shell
