/*
 * Builds the progress messages for the page and hands them to the shell. Each public emit function
 * turns its figures into a JSON object and passes it to emit_event, which checks the name, writes
 * the text and calls the shell. A refused name or a standard exception from the shell comes back
 * as an error status.
 */
#include "desktop/framework/progress_events.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "desktop/framework/json_text.h"
#include "desktop/framework/result_json.h"

namespace vexan::desktop {
namespace {

// Tests single bytes, so the bytes of a non-ASCII UTF-8 letter are refused.
bool is_event_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '/' || c == ':' || c == '_';
}

core::Status emit_event(ShellPort& shell, std::string_view event, const Json& payload) {
  if (!is_valid_event_name(event)) {
    return core::CoreError::other(fmt::format("invalid event name `{}`", event));
  }
  try {
    shell.emit(event, to_compact_json(payload));
  } catch (const std::exception& e) {
    return core::CoreError::other(fmt::format("emit {}: {}", event, e.what()));
  }
  return {};
}

}  // namespace

bool is_valid_event_name(std::string_view name) {
  // all_of is true for an empty range, so the empty name needs its own test.
  return !name.empty() && std::ranges::all_of(name, is_event_name_char);
}

core::Status emit_transfer_progress(ShellPort& shell, std::string_view event,
                                    std::uint32_t transferred, std::uint32_t total) {
  return emit_event(shell, event, to_json(TransferProgress{transferred, total}));
}

core::Status emit_rename_progress(ShellPort& shell, RenameProgress progress) {
  return emit_event(shell, kRenameProgressEvent, to_json(progress));
}

core::Status emit_device_removed(ShellPort& shell) {
  return emit_event(shell, kDeviceRemovedEvent, Json::object());
}

core::Status emit_listing_progress(ShellPort& shell, std::uint8_t mem_unit, std::uint32_t read,
                                   std::uint32_t total) {
  Json payload = Json::object();
  payload["mem_unit"] = mem_unit;
  payload["read"] = read;
  payload["total"] = total;
  return emit_event(shell, kListingProgressEvent, payload);
}

}  // namespace vexan::desktop
