#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace vexan::desktop {

// Keys keep the order in which a result type declares them.
using Json = nlohmann::ordered_json;

// How deep JSON from outside (the page's arguments, the bridge's messages) may nest. Deeper
// text is refused before anything walks it: writing, copying and comparing a value recurse
// once per level, so a value nested 100 000 levels deep would overflow the stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Compact JSON text (no blanks), for either key order: the command layer's answers and events
// and the shell's bridge replies are all written here. Never throws on invalid UTF-8 in a text:
// device strings and local file names may carry it, and each bad sequence becomes U+FFFD.
template <class BasicJson>
requires nlohmann::detail::is_basic_json<BasicJson>::value std::string to_compact_json(
    const BasicJson& value) {
  return value.dump(-1, ' ', false, BasicJson::error_handler_t::replace);
}

}  // namespace vexan::desktop
