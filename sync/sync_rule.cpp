/*
 * Converts folder-sync rules to and from JSON text. Reading parses the text into a document while
 * watching for repeated keys, then turns each list element into a rule through the object or the
 * array reader, which share the typed field helpers. A helper that returns false makes its reader
 * give none, and that ends the whole parse with none. Writing builds one object per rule and dumps
 * the list, turning a dump exception into an error result.
 */
#include "sync/sync_rule.h"

#include <limits>
#include <set>

#include <fmt/format.h>

namespace vexan::sync {
namespace {

bool read_text(const Json& value, std::string& out) {
  if (!value.is_string()) return false;
  out = value.get<std::string>();
  return true;
}

// Non-negative integers only: no fraction, exponent, sign or quotes.
template <class Unsigned>
bool read_unsigned(const Json& value, Unsigned& out) {
  // The parser stores -1 as a signed number and 1.0 or 1e0 as floating point, so this one type
  // test turns them all away.
  if (!value.is_number_unsigned()) return false;
  const auto number = value.get<std::uint64_t>();
  // Without this check the cast would wrap: 256 read into an 8-bit field would become 0.
  if (number > std::numeric_limits<Unsigned>::max()) return false;
  out = static_cast<Unsigned>(number);
  return true;
}

template <class Unsigned>
bool read_optional_unsigned(const Json& value, std::optional<Unsigned>& out) {
  if (value.is_null()) {
    out.reset();
    return true;
  }
  Unsigned number{};
  if (!read_unsigned(value, number)) return false;
  out = number;
  return true;
}

std::optional<SyncRule> rule_from_array(const Json& values) {
  // The size is checked first because indexing a const array past its end is undefined.
  if (values.size() != 5) return std::nullopt;
  SyncRule rule;
  if (!read_text(values[0], rule.id) || !read_text(values[1], rule.local_path) ||
      !read_unsigned(values[2], rule.mem_unit) ||
      !read_optional_unsigned(values[3], rule.playlist_file_no) ||
      !read_optional_unsigned(values[4], rule.last_sync_at)) {
    return std::nullopt;
  }
  return rule;
}

std::optional<SyncRule> rule_from_object(const Json& object) {
  SyncRule rule;
  bool has_id = false;
  bool has_path = false;
  bool has_unit = false;
  for (const auto& [key, value] : object.items()) {
    bool valid = true;
    if (key == "id") {
      // The flag and the validity take the same result, so a value of the wrong type is refused
      // below, and a missing key leaves its flag false.
      valid = has_id = read_text(value, rule.id);
    } else if (key == "local_path") {
      valid = has_path = read_text(value, rule.local_path);
    } else if (key == "mem_unit") {
      valid = has_unit = read_unsigned(value, rule.mem_unit);
    } else if (key == "playlist_file_no") {
      valid = read_optional_unsigned(value, rule.playlist_file_no);
    } else if (key == "last_sync_at") {
      valid = read_optional_unsigned(value, rule.last_sync_at);
    }
    if (!valid) return std::nullopt;
  }
  // The two optional fields may be left out and then stay empty.
  if (!has_id || !has_path || !has_unit) return std::nullopt;
  return rule;
}

// The parsed document, or none when it is not JSON or an object repeats a key (the plain
// parser would keep one of the two values without a word).
std::optional<Json> parse_without_duplicate_keys(std::string_view text) {
  // One key set per open object, innermost last, so a nested object may reuse a key of its parent.
  std::vector<std::set<std::string>> open_objects;
  bool duplicate = false;
  const auto watch = [&](int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!open_objects.empty() && !open_objects.back().insert(parsed.get<std::string>()).second)
          duplicate = true;
        break;
      default:
        break;
    }
    return true;
  };
  // With exceptions off, a syntax error gives a discarded value instead of a throw.
  Json document = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  if (document.is_discarded() || duplicate) return std::nullopt;
  return document;
}

}  // namespace

Json to_json(const SyncRule& rule) {
  Json object = Json::object();
  object["id"] = rule.id;
  object["local_path"] = rule.local_path;
  object["mem_unit"] = rule.mem_unit;
  object["playlist_file_no"] = rule.playlist_file_no ? Json(*rule.playlist_file_no) : Json();
  object["last_sync_at"] = rule.last_sync_at ? Json(*rule.last_sync_at) : Json();
  return object;
}

std::optional<std::vector<SyncRule>> parse_sync_rules(std::string_view text) {
  const auto document = parse_without_duplicate_keys(text);
  if (!document || !document->is_array()) return std::nullopt;
  std::vector<SyncRule> rules;
  rules.reserve(document->size());
  for (const Json& element : *document) {
    std::optional<SyncRule> rule;
    if (element.is_object()) {
      rule = rule_from_object(element);
    } else if (element.is_array()) {
      rule = rule_from_array(element);
    }
    // An element that is neither an object nor an array leaves the rule empty and is refused here
    // too.
    if (!rule) return std::nullopt;
    rules.push_back(std::move(*rule));
  }
  return rules;
}

core::Result<std::string> serialize_sync_rules(const std::vector<SyncRule>& rules) {
  Json list = Json::array();
  for (const auto& rule : rules) list.push_back(to_json(rule));
  try {
    // Strict handling throws on invalid UTF-8; the false before it leaves non-ASCII characters
    // unescaped.
    return list.dump(2, ' ', false, Json::error_handler_t::strict);
  } catch (const Json::exception& error) {
    return core::CoreError::other(fmt::format("序列化失败: {}", error.what()));
  }
}

}  // namespace vexan::sync
