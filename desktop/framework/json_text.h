#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace vexan::desktop {

// Keys keep the order in which a result type declares them.
using Json = nlohmann::ordered_json;

// Compact JSON text (no blanks), for either key order: the command layer's answers and events
// and the shell's bridge replies are all written here. Never throws on invalid UTF-8 in a text:
// device strings and local file names may carry it, and each bad sequence becomes U+FFFD.
template <class BasicJson>
requires nlohmann::detail::is_basic_json<BasicJson>::value std::string to_compact_json(
    const BasicJson& value) {
  return value.dump(-1, ' ', false, BasicJson::error_handler_t::replace);
}

}  // namespace vexan::desktop
