/*
 * Carries events and tray states from worker threads to the main thread through one queue. Events
 * gather under a mutex and go to the page as a batch, while the page and tray pointers are used
 * without a lock because only main-thread code touches them.
 */
#include "shell/gtk_shell_port.h"

#include "core/log.h"

namespace vexan::shell {

GtkShellPort::GtkShellPort(MainThreadQueue& queue) : queue_(queue) {}

void GtkShellPort::emit(std::string_view event, std::string json_payload) {
  const std::lock_guard lock(events_mutex_);
  // The event that makes the size 1 posts the delivery and later ones ride along: three quick
  // events cause one post.
  events_.push_back(PageEvent{std::string(event), std::move(json_payload)});
  // Posted under the lock, so that no answer a worker posts after its event can overtake the
  // delivery that carries the event.
  if (events_.size() == 1) queue_.post_held([this] { deliver_events(); }, kEventHold);
}

void GtkShellPort::deliver_events() {
  std::vector<PageEvent> events;
  {
    const std::lock_guard lock(events_mutex_);
    // The swap leaves the list empty, so the next event posts again. The page is called after the
    // lock is released, so workers can go on emitting.
    events.swap(events_);
  }
  if (events.empty()) return;
  if (!page_) {
    core::log::get("vexan_shell::bridge")
        ->debug("{} event(s) before the page exists, the first {}", events.size(),
                events.front().name);
    return;
  }
  page_->deliver_all(events);
}

void GtkShellPort::set_tray_state(desktop::TrayState state) {
  // Before the tray exists, each new state replaces the one waiting, so only the latest is
  // applied.
  queue_.post([this, state = std::move(state)]() mutable {
    if (tray_) {
      tray_->set_state(state);
    } else {
      pending_tray_state_ = std::move(state);
    }
  });
}

void GtkShellPort::attach_page(PageChannel* page) {
  page_ = page;
}

void GtkShellPort::attach_tray(TrayIcon* tray) {
  tray_ = tray;
  if (tray_ && pending_tray_state_) {
    tray_->set_state(*pending_tray_state_);
    pending_tray_state_.reset();
  }
}

}  // namespace vexan::shell
