#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "desktop/framework/json_text.h"

namespace vexan::shell {

// One call of the page's bridge script: {"op": "...", ...fields}. The ops are "invoke"
// (a program command), "window.*", "dialog.*", "app.getVersion" and "page.rendered".
struct BridgeRequest {
  std::string op;
  nlohmann::json message;  // every field but "args", for the op's own use
  // The "args" of an "invoke" exactly as the page wrote them, never parsed here: the command
  // layer's strict reader sees what was sent (a key named twice, a lone surrogate, a number
  // out of range) and refuses too deep a nesting itself. None when the call has no "args".
  std::optional<std::string> args;
};

// Reads the text that the bridge script posted; the error says what was wrong with it. A
// field named twice and fields other than "args" nested deeper than kMaxJsonDepth are
// refused; nothing of the text is walked recursively before that.
struct ParsedBridgeRequest {
  std::optional<BridgeRequest> request;
  std::string error;
};
ParsedBridgeRequest parse_bridge_request(std::string_view text);

// The text a call is answered with: a JSON array [ok, text] where text is the JSON of the value
// (ok) or of the error string (not ok). The script parses it twice, so nothing of a value is
// ever read as script.
std::string bridge_reply(bool ok, std::string_view json_text);
std::string bridge_value_reply(const nlohmann::json& value);
std::string bridge_error_reply(std::string_view error_text);

// Fields of a request, each with the fallback the page's contract implies when it is absent
// or of another type.
std::string string_field(const nlohmann::json& message, std::string_view key,
                         std::string_view fallback = "");
bool bool_field(const nlohmann::json& message, std::string_view key, bool fallback = false);

}  // namespace vexan::shell
