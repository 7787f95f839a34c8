/*
 * Follows one file drag from outside at a time and reports it to the page as JSON events. The
 * first motion or drop asks for the URI list; when it arrives the paths are stored and "enter" is
 * sent, and later motions become "over". A leave waits for an idle turn to see whether a drop
 * follows it. All drag state belongs to context_ and is cleared by reset() when the drag ends or
 * another begins.
 */
#include "shell/drop_target.h"

#include <nlohmann/json.hpp>

#include "desktop/framework/json_text.h"
#include "shell/uri_list.h"

namespace vexan::shell {

using nlohmann::json;

DropTarget::DropTarget(GtkWidget* view, PageChannel& page)
    : view_(view), page_(page), uri_list_(gdk_atom_intern_static_string("text/uri-list")) {
  g_signal_connect(view_, "drag-motion", G_CALLBACK(&DropTarget::on_motion_cb), this);
  g_signal_connect(view_, "drag-leave", G_CALLBACK(&DropTarget::on_leave_cb), this);
  g_signal_connect(view_, "drag-drop", G_CALLBACK(&DropTarget::on_drop_cb), this);
  g_signal_connect(view_, "drag-data-received", G_CALLBACK(&DropTarget::on_data_cb), this);
}

DropTarget::~DropTarget() {
  // Both the idle source and the signal handlers hold a raw pointer to this object, so neither may
  // outlive it.
  if (leave_source_) g_source_remove(leave_source_);
  g_signal_handlers_disconnect_by_data(view_, this);
}

bool DropTarget::takes(GdkDragContext* context) const {
  if (gtk_drag_get_source_widget(context) != nullptr) return false;  // a drag inside the page
  for (GList* it = gdk_drag_context_list_targets(context); it; it = it->next) {
    if (GDK_POINTER_TO_ATOM(it->data) == uri_list_) return true;
  }
  return false;
}

void DropTarget::follow(GdkDragContext* context, int x, int y) {
  if (leave_source_) {
    // Back inside (or dropping) before the leave was told: the same drag goes on.
    g_source_remove(leave_source_);
    leave_source_ = 0;
  }
  // Another context is another drag, so the paths and flags of the last one must not carry over.
  if (context_ != context) {
    reset();
    context_ = context;
  }
  x_ = x;
  y_ = y;
}

void DropTarget::request_data(GdkDragContext* context, guint time) {
  // Motion fires again and again during a drag, but the list is fetched once. The flag stays set
  // after the data came and is cleared by reset().
  if (data_requested_) return;
  data_requested_ = true;
  gtk_drag_get_data(view_, context, uri_list_, time);
}

void DropTarget::send(const char* type, bool with_paths) {
  json event{{"type", type}};
  if (with_paths) event["paths"] = paths_;
  // An "over" at 10, 20 carries the position {"x":10,"y":20} and no paths; a "leave" has no
  // position.
  if (std::string_view(type) != "leave") event["position"] = {{"x", x_}, {"y", y_}};
  page_.deliver("vexan://drag-drop", desktop::to_compact_json(event));
}

void DropTarget::finish_drop(guint time) {
  // Sent before the reset, which clears the paths. The FALSE below tells the source not to delete
  // its files, since this is a copy.
  send("drop", true);
  gtk_drag_finish(context_, TRUE, FALSE, time);
  reset();
}

void DropTarget::reset() {
  context_ = nullptr;
  data_requested_ = false;
  have_paths_ = false;
  entered_ = false;
  drop_pending_ = false;
  paths_.clear();
}

gboolean DropTarget::on_motion_cb(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                                  gpointer self_ptr) {
  auto* self = static_cast<DropTarget*>(self_ptr);
  if (!self->takes(context)) return FALSE;
  self->follow(context, x, y);
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  self->request_data(context, time);
  // Nothing is sent until the paths are there, so the page hears "enter" before any "over".
  if (self->entered_) self->send("over", false);
  return TRUE;
}

void DropTarget::on_leave_cb(GtkWidget*, GdkDragContext* context, guint, gpointer self_ptr) {
  auto* self = static_cast<DropTarget*>(self_ptr);
  // With a drop pending the leave is part of that drop, and a reset would throw away the request
  // it waits for.
  if (self->context_ != context || self->drop_pending_) return;
  // GTK sends a leave right before every drop; only a leave that no drop follows is one.
  if (!self->leave_source_) {
    self->leave_source_ = g_idle_add(&DropTarget::on_leave_idle_cb, self);
  }
}

gboolean DropTarget::on_leave_idle_cb(gpointer self_ptr) {
  auto* self = static_cast<DropTarget*>(self_ptr);
  // The source ends by itself with the return value below, so its id must not be left for a later
  // g_source_remove.
  self->leave_source_ = 0;
  if (self->entered_) self->send("leave", false);
  self->reset();
  return G_SOURCE_REMOVE;
}

gboolean DropTarget::on_drop_cb(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                                gpointer self_ptr) {
  auto* self = static_cast<DropTarget*>(self_ptr);
  if (!self->takes(context)) return FALSE;
  self->follow(context, x, y);
  // A quick drop can come before the list does. It is then only noted, and on_data_cb finishes it.
  if (self->have_paths_) {
    self->finish_drop(time);
  } else {
    self->drop_pending_ = true;
    self->drop_time_ = time;
    self->request_data(context, time);
  }
  return TRUE;
}

void DropTarget::on_data_cb(GtkWidget* widget, GdkDragContext* context, gint, gint,
                            GtkSelectionData* data, guint, guint time, gpointer self_ptr) {
  auto* self = static_cast<DropTarget*>(self_ptr);
  if (context != self->context_ || !self->data_requested_) return;
  // The data was asked for by us: the web view must not act on it too.
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  const guchar* bytes = gtk_selection_data_get_data(data);
  const gint length = gtk_selection_data_get_length(data);
  // A failed transfer has no data or a negative length. It gives an empty list, and the events
  // still go out so that a pending drop gets finished.
  self->paths_ = (bytes && length > 0)
                     ? paths_from_uri_list(std::string_view(reinterpret_cast<const char*>(bytes),
                                                            static_cast<std::size_t>(length)))
                     : std::vector<std::string>{};
  self->have_paths_ = true;
  // Comes before the pending drop is finished, so even a drop that outran its data is told as
  // "enter" and then "drop".
  if (!self->entered_) {
    self->entered_ = true;
    self->send("enter", true);
  }
  if (self->drop_pending_) self->finish_drop(time ? time : self->drop_time_);
}

}  // namespace vexan::shell
