#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vexan::desktop {

// How a command answers the page's pending call: exactly once, with a JSON value (ok) or with
// an error text (not ok, `json` is then the error as one JSON string).
using Resolver = std::function<void(bool ok, std::string json)>;

// What the command layer needs from the application shell. The shell implements it on top of
// its window and tray; tests implement it in process. Every call may come from any worker
// thread; the shell delivers answers and events to the page in the order they were made.
class ShellPort {
 public:
  virtual ~ShellPort() = default;
  // Broadcasts an event ("upload-progress", "download-progress", "rename-progress") with its
  // compact JSON payload.
  virtual void emit(std::string_view event, std::string json_payload) = 0;
  // Sets the tray icon's tooltip.
  virtual void set_tray_tooltip(std::string text) = 0;
};

}  // namespace vexan::desktop
