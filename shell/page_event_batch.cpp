/*
 * Packs events into one JSON array without parsing their payloads.
 */
#include "shell/page_event_batch.h"

#include <nlohmann/json.hpp>

#include "desktop/framework/json_text.h"

namespace vexan::shell {

std::string page_event_batch_text(const std::vector<PageEvent>& events) {
  // The explicit array makes an empty batch come out as [] rather than null.
  nlohmann::json batch = nlohmann::json::array();
  for (const PageEvent& event : events) batch.push_back({event.name, event.payload});
  return desktop::to_compact_json(batch);
}

}  // namespace vexan::shell
