#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/framework/shell_port.h"
#include "shell/main_thread_queue.h"
#include "shell/page_channel.h"
#include "shell/tray_icon.h"

namespace vexan::shell {

// The command layer's view of the shell. Calls come from any worker thread and go through the
// one main-thread queue that also carries the answers, so the page sees them in order.
// Events go to the page together, at most about ten times a second (the page draws progress
// no more often): a transfer sends one per block, and each call into the page costs both
// processes a turn. The page still hears every one, in order, and before any later answer,
// which ends the wait at once.
// The page and the tray are attached on the main thread once they exist; an event sent before
// the page exists is dropped, a tray state set before the tray exists is applied when it comes.
class GtkShellPort final : public desktop::ShellPort {
 public:
  explicit GtkShellPort(MainThreadQueue& queue);

  void emit(std::string_view event, std::string json_payload) override;
  void set_tray_state(desktop::TrayState state) override;

  void attach_page(PageChannel* page);
  void attach_tray(TrayIcon* tray);

 private:
  static constexpr std::chrono::milliseconds kEventHold{100};

  // Main thread: sends the events gathered since the last delivery.
  void deliver_events();

  MainThreadQueue& queue_;
  std::mutex events_mutex_;
  // The events waiting for their delivery, which is posted with the first of them.
  std::vector<PageEvent> events_;
  // Main-thread state.
  PageChannel* page_ = nullptr;
  TrayIcon* tray_ = nullptr;
  std::optional<desktop::TrayState> pending_tray_state_;
};

}  // namespace vexan::shell
