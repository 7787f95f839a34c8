#pragma once

#include <string>
#include <vector>

namespace vexan::shell {

// A broadcast event on its way to the page: its name and its payload's JSON text.
struct PageEvent {
  std::string name;
  std::string payload;
};

// The events as one JSON text for the page's batch delivery: an array of [name, payload text]
// pairs in their order. Each payload stays a text of its own, so the page reads each event
// apart and one it cannot read costs only itself.
std::string page_event_batch_text(const std::vector<PageEvent>& events);

}  // namespace vexan::shell
