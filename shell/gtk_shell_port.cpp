#include "shell/gtk_shell_port.h"

#include "core/log.h"

namespace vexan::shell {

GtkShellPort::GtkShellPort(MainThreadQueue& queue) : queue_(queue) {}

void GtkShellPort::emit(std::string_view event, std::string json_payload) {
  queue_.post([this, name = std::string(event), payload = std::move(json_payload)]() mutable {
    if (!page_) {
      core::log::get("vexan_shell::bridge")->debug("event {} before the page exists", name);
      return;
    }
    page_->deliver(name, std::move(payload));
  });
}

void GtkShellPort::set_tray_state(desktop::TrayState state) {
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
