#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vexan::desktop {

// How a command answers the page's pending call: exactly once, with a JSON value (ok) or with
// an error text (not ok, `json` is then the error as one JSON string).
using Resolver = std::function<void(bool ok, std::string json)>;

// A running upload's progress as the page counts it: items finished, items in all.
struct TrayTransfer {
  std::uint32_t finished = 0;
  std::uint32_t total = 0;
  friend bool operator==(const TrayTransfer&, const TrayTransfer&) = default;
};

// What the tray icon shows, as the page last told it: its connection flag and, during an
// upload, the upload's progress. The shell turns it into the icon's tooltip and label.
struct TrayState {
  bool connected = false;
  std::optional<TrayTransfer> transfer;
  friend bool operator==(const TrayState&, const TrayState&) = default;
};

// What the command layer needs from the application shell. The shell implements it on top of
// its window and tray; tests implement it in process. Every call may come from any worker
// thread; the shell delivers answers and events to the page in the order they were made.
class ShellPort {
 public:
  virtual ~ShellPort() = default;
  // Broadcasts an event ("upload-progress", "download-progress", "rename-progress") with its
  // compact JSON payload.
  virtual void emit(std::string_view event, std::string json_payload) = 0;
  // Shows `state` on the tray icon.
  virtual void set_tray_state(TrayState state) = 0;
};

}  // namespace vexan::desktop
