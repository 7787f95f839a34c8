/*
 * Parses the arguments of one command once, in the constructor, and hands out typed values by key.
 * Each typed method passes a json_reader function to read() or read_optional(), which look the key
 * up, run the reader and wrap its error through invalid().
 */
#include "desktop/framework/command_args.h"

#include <fmt/format.h>

#include "desktop/framework/args_json.h"
#include "desktop/framework/json_reader.h"

namespace vexan::desktop {

CommandArgs::CommandArgs(std::string command, std::string_view args_json)
    : command_(std::move(command)), payload_(args_json) {
  auto parsed = parse_args_json(args_json);
  if (!parsed) {
    // The object stays null, so find() would report every key as absent; the readers check
    // unreadable_ first and so give the parse error instead of a missing key.
    unreadable_ = parsed.error().text();
  } else if (parsed->is_object()) {
    object_ = std::move(parsed).value();
  }
}

const Json* CommandArgs::find(std::string_view key) const {
  if (!object_.is_object()) return nullptr;
  const auto it = object_.find(std::string(key));
  // The pointer leads into object_, so it must not be used after this CommandArgs is gone or has
  // been assigned to.
  return it == object_.end() ? nullptr : &*it;
}

core::Result<const Json*> CommandArgs::required(std::string_view key) const {
  if (unreadable_) return invalid(key, *unreadable_);
  const Json* value = find(key);
  // A key that is present with the value null is not missing: it goes on to the reader, whereas
  // read_optional() treats it as absent.
  if (value == nullptr) {
    return invalid(key, fmt::format("command {} missing required key {}", command_, key));
  }
  return value;
}

// For a missing memUnit in list_songs the text is "invalid args `memUnit` for command
// `list_songs`: command list_songs missing required key memUnit".
core::CoreError CommandArgs::invalid(std::string_view key, std::string_view reason) const {
  return core::CoreError::other(
      fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason));
}

core::Result<std::uint8_t> CommandArgs::u8(std::string_view key) const {
  return read(key, json_reader::read_u8);
}

core::Result<std::uint16_t> CommandArgs::u16(std::string_view key) const {
  return read(key, json_reader::read_u16);
}

core::Result<std::uint32_t> CommandArgs::u32(std::string_view key) const {
  return read(key, json_reader::read_u32);
}

core::Result<bool> CommandArgs::boolean(std::string_view key) const {
  return read(key, json_reader::read_bool);
}

core::Result<std::string> CommandArgs::text(std::string_view key) const {
  return read(key, json_reader::read_text);
}

core::Result<std::vector<std::string>> CommandArgs::text_list(std::string_view key) const {
  return read(key, json_reader::read_text_list);
}

core::Result<std::string> CommandArgs::local_path(std::string_view key) const {
  return read(key, json_reader::read_local_path);
}

core::Result<std::vector<std::string>> CommandArgs::local_path_list(std::string_view key) const {
  return read(key, json_reader::read_local_path_list);
}

core::Result<std::optional<std::uint32_t>> CommandArgs::optional_u32(std::string_view key) const {
  return read_optional(key, json_reader::read_u32);
}

core::Result<std::optional<std::pair<std::uint32_t, std::uint32_t>>> CommandArgs::optional_u32_pair(
    std::string_view key) const {
  // An absent or null pair gives an empty optional, while a value the reader rejects is still an
  // error.
  return read_optional(key, json_reader::read_u32_pair);
}

}  // namespace vexan::desktop
