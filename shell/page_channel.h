#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/page_event_batch.h"

namespace vexan::shell {

// The native side's way into the page: it calls the bridge script's delivery function with
// the event's name and its JSON text as arguments (never spliced into script text).
// Main thread only.
class PageChannel {
 public:
  explicit PageChannel(WebKitWebView* view);

  // Broadcasts an event to the page's listeners. Lost when the page has no bridge (not loaded
  // yet, or not our page), which is logged at debug.
  void deliver(std::string_view name, std::string json_payload);
  // Broadcasts several events with one call into the page, each to its listeners in order.
  void deliver_all(const std::vector<PageEvent>& events);

  // Runs the page's close-requested handlers; `done` gets true when the close may go on, and
  // also when the page cannot answer (it failed to load, or its bridge is gone), so a broken
  // page never keeps the window open. Gets false when a handler prevented the close or a
  // close is already being decided.
  void ask_close(std::function<void(bool go_on)> done);

  // The view is being destroyed: later events are dropped and a close goes on at once.
  void detach() { view_ = nullptr; }

 private:
  WebKitWebView* view_;
};

}  // namespace vexan::shell
