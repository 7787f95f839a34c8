#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace vexan::desktop {

// Keys keep the order in which a result type declares them.
using Json = nlohmann::ordered_json;

// Compact JSON text (no blanks). Never throws on invalid UTF-8 in a text: device strings and
// local file names may carry it, and each bad sequence becomes U+FFFD.
std::string to_compact_json(const Json& value);

}  // namespace vexan::desktop
