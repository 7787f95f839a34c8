#include "shell/bridge_protocol.h"

namespace vexan::shell {

using desktop::to_compact_json;
using nlohmann::json;

ParsedBridgeRequest parse_bridge_request(std::string_view text) {
  json message = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded()) return {std::nullopt, "bridge message is not JSON"};
  if (!message.is_object()) return {std::nullopt, "bridge message is not an object"};
  const auto op = message.find("op");
  if (op == message.end() || !op->is_string()) {
    return {std::nullopt, "bridge message has no op"};
  }
  BridgeRequest request{op->get<std::string>(), std::move(message)};
  return {std::move(request), ""};
}

std::string bridge_reply(bool ok, std::string_view json_text) {
  return to_compact_json(json::array({ok, std::string(json_text)}));
}

std::string bridge_value_reply(const json& value) {
  return bridge_reply(true, to_compact_json(value));
}

std::string bridge_error_reply(std::string_view error_text) {
  return bridge_reply(false, to_compact_json(json(std::string(error_text))));
}

std::string string_field(const json& message, std::string_view key, std::string_view fallback) {
  const auto it = message.find(key);
  if (it == message.end() || !it->is_string()) return std::string(fallback);
  return it->get<std::string>();
}

bool bool_field(const json& message, std::string_view key, bool fallback) {
  const auto it = message.find(key);
  if (it == message.end() || !it->is_boolean()) return fallback;
  return it->get<bool>();
}

}  // namespace vexan::shell
