#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexan::webdav {

// The conditional headers of a PUT, empty when absent.
struct PutConditions {
  std::string_view if_match = {};
  std::string_view if_none_match = {};
};

// Whether a PUT with `conditions` may go on when its name holds a resource with the entity tag
// `current` (none when the name is free): "If-Match" needs one of its tags (or any resource
// for "*"), "If-None-Match" none of them (or no resource for "*"). If-Match compares strongly,
// If-None-Match weakly.
bool conditions_hold(const PutConditions& conditions, const std::optional<std::string>& current);

}  // namespace vexan::webdav
