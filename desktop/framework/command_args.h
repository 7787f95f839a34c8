#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// The argument object of one call and its readers. Every failure is the call's whole answer:
// "invalid args `{key}` for command `{command}`: {reason}". Keys are exact and case-sensitive;
// keys nobody reads are ignored.
class CommandArgs {
 public:
  // A payload that is JSON but not an object reads as an object without keys. A payload that
  // is no JSON, or nests deeper than kMaxJsonDepth, fails every read with what is wrong with
  // it (args_json.h); a command that reads nothing still runs.
  CommandArgs(std::string command, std::string_view args_json);

  const std::string& command() const { return command_; }
  // The payload as it came, for readers that must see every key (the object keeps one copy).
  std::string_view payload() const { return payload_; }

  // The value under `key`, or nullptr when it is absent (or the payload is no object).
  const Json* find(std::string_view key) const;
  // The value under `key`, or the missing-key failure.
  core::Result<const Json*> required(std::string_view key) const;
  core::CoreError invalid(std::string_view key, std::string_view reason) const;

  // Reads a required argument with a reader of json_reader.h (or any of the same shape).
  template <class Reader>
  auto read(std::string_view key, Reader reader) const -> decltype(reader(std::declval<Json>())) {
    VEXAN_TRY_ASSIGN(const Json* value, required(key));
    auto result = reader(*value);
    if (!result) return invalid(key, result.error().text());
    return result;
  }

  // Reads an optional argument: none when absent or null.
  template <class Reader>
  auto read_optional(std::string_view key, Reader reader) const
      -> core::Result<std::optional<std::decay_t<decltype(*reader(std::declval<Json>()))>>> {
    using Value = std::decay_t<decltype(*reader(std::declval<Json>()))>;
    if (unreadable_) return invalid(key, *unreadable_);
    const Json* value = find(key);
    if (value == nullptr || value->is_null()) return std::optional<Value>{};
    auto result = reader(*value);
    if (!result) return invalid(key, result.error().text());
    return std::optional<Value>{std::move(result).value()};
  }

  core::Result<std::uint8_t> u8(std::string_view key) const;
  core::Result<std::uint16_t> u16(std::string_view key) const;
  core::Result<std::uint32_t> u32(std::string_view key) const;
  core::Result<bool> boolean(std::string_view key) const;
  core::Result<std::string> text(std::string_view key) const;
  core::Result<std::vector<std::string>> text_list(std::string_view key) const;
  // Local file-system paths: texts that contain no U+0000.
  core::Result<std::string> local_path(std::string_view key) const;
  core::Result<std::vector<std::string>> local_path_list(std::string_view key) const;
  core::Result<std::optional<std::uint32_t>> optional_u32(std::string_view key) const;
  core::Result<std::optional<std::pair<std::uint32_t, std::uint32_t>>> optional_u32_pair(
      std::string_view key) const;

 private:
  std::string command_;
  std::string payload_;
  Json object_;                            // an object, or null when the payload was none
  std::optional<std::string> unreadable_;  // why the payload could not be read
};

}  // namespace vexan::desktop
