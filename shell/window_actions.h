#pragma once

#include <string_view>

namespace vexan::shell {

// The window calls the page may make, as the main window carries them out. Main thread only.
class WindowActions {
 public:
  virtual ~WindowActions() = default;
  virtual bool is_maximized() const = 0;
  virtual void minimize() = 0;
  virtual void toggle_maximize() = 0;
  // A close request: passes the page's close guard first.
  virtual void request_close() = 0;
  // Closes at once, without asking the page.
  virtual void destroy() = 0;
  virtual void start_dragging() = 0;
  // False when `edge` is not one of "n" "s" "e" "w" "ne" "nw" "se" "sw".
  virtual bool start_resize_dragging(std::string_view edge) = 0;
};

}  // namespace vexan::shell
