/*
 * Translates between the page's text and the bridge's types. A message is first split into raw
 * top-level members, so that doubled names and deep nesting are refused before a value is parsed,
 * and "args" can be kept as raw text. A refusal is a result without a request but with an error
 * text. Replies are encoded twice: the value as JSON text, then that text as a string in an array.
 */
#include "shell/bridge_protocol.h"

#include <fmt/format.h>

#include "shell/json_members.h"

namespace vexan::shell {

using desktop::to_compact_json;
using nlohmann::json;

namespace {

ParsedBridgeRequest refused(std::string error) {
  return {std::nullopt, std::move(error)};
}

}  // namespace

ParsedBridgeRequest parse_bridge_request(std::string_view text) {
  const auto members = split_object_members(text);
  // The split fails for both kinds of bad text, so a syntax check picks the message: [1,2] is
  // valid JSON but no object, while {"op": is no JSON at all.
  if (!members) {
    return refused(json::accept(text) ? "bridge message is not an object"
                                      : "bridge message is not JSON");
  }
  BridgeRequest request{"", json::object(), std::nullopt};
  for (const RawMember& member : *members) {
    const json key = json::parse(member.key, nullptr, /*allow_exceptions=*/false);
    if (!key.is_string()) return refused("bridge message is not JSON");
    const std::string name = key.get<std::string>();
    // "args" is never put into message, so its second appearance shows only in request.args.
    if (request.message.contains(name) || (name == "args" && request.args)) {
      return refused(fmt::format("bridge message names the field {} twice", name));
    }
    if (name == "args") {
      request.args = std::string(member.value);
      continue;
    }
    if (member.depth > desktop::kMaxJsonDepth) {
      return refused(fmt::format("bridge message field {} is nested deeper than {} levels", name,
                                 desktop::kMaxJsonDepth));
    }
    json value = json::parse(member.value, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return refused("bridge message is not JSON");
    request.message[name] = std::move(value);
  }
  const auto op = request.message.find("op");
  if (op == request.message.end() || !op->is_string()) return refused("bridge message has no op");
  request.op = op->get<std::string>();
  return {std::move(request), ""};
}

std::string bridge_reply(bool ok, std::string_view json_text) {
  return to_compact_json(json::array({ok, std::string(json_text)}));
}

std::string bridge_value_reply(const json& value) {
  return bridge_reply(true, to_compact_json(value));
}

std::string bridge_error_reply(std::string_view error_text) {
  // The text refused becomes the JSON string "refused" here and then [false,"\"refused\""] in the
  // reply.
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
