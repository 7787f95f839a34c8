// The page's messages to the shell's bridge, and the replies written back.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "shell/bridge_protocol.h"

using namespace vexan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const shell::ParsedBridgeRequest parsed = shell::parse_bridge_request(text);
  fuzz::check(parsed.request.has_value() != !parsed.error.empty(),
              "a message is a request or an error");
  if (!parsed.request) {
    fuzz::check_utf8(shell::bridge_error_reply(parsed.error), "an error reply is UTF-8");
    return 0;
  }
  // The command's arguments go on as the page wrote them.
  if (const auto& args = parsed.request->args) {
    fuzz::check(text.find(*args) != std::string::npos, "the arguments are the message's own text");
  }
  const auto& message = parsed.request->message;
  for (const char* key : {"cmd", "args", "id", "title", "op"}) {
    (void)shell::string_field(message, key);
    (void)shell::bool_field(message, key);
  }
  // Replies are parsed by the page's script: they must always be JSON.
  const std::string reply = shell::bridge_value_reply(message);
  fuzz::check(nlohmann::json::accept(reply), "a value reply is JSON");
  const std::string error = shell::bridge_error_reply(text);
  fuzz::check(nlohmann::json::accept(error), "an error reply is JSON");
  return 0;
}
