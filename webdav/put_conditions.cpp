/*
 * Judges a PUT's two conditional headers against the tag of what its name holds now.
 * conditions_hold() skips a blank header, and any_matches() compares the listed tags one by one;
 * either header alone can refuse the PUT.
 */
#include "webdav/put_conditions.h"

#include <vector>

namespace vexan::webdav {
namespace {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The members of a comma-separated list of entity tags, or of "*".
std::vector<std::string_view> members(std::string_view header) {
  std::vector<std::string_view> found;
  while (!header.empty()) {
    const auto comma = header.find(',');
    const std::string_view member = trim(header.substr(0, comma));
    // Empty members are dropped, so "a, ,b" gives two.
    if (!member.empty()) found.push_back(member);
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  return found;
}

bool is_weak(std::string_view tag) {
  return tag.starts_with("W/");
}
std::string_view opaque(std::string_view tag) {
  return is_weak(tag) ? tag.substr(2) : tag;
}

bool any_matches(std::string_view header, std::string_view current, bool weak) {
  for (const std::string_view tag : members(header)) {
    if (tag == "*") return true;
    // In the strong comparison a weak tag on either side matches nothing, not even an identical
    // weak tag.
    if (!weak && (is_weak(tag) || is_weak(current))) continue;
    if (opaque(tag) == opaque(current)) return true;
  }
  return false;
}

}  // namespace

bool conditions_hold(const PutConditions& conditions, const std::optional<std::string>& current) {
  if (!trim(conditions.if_match).empty()) {
    // With no resource under the name even "*" fails here, while If-None-Match below passes.
    if (!current || !any_matches(conditions.if_match, *current, false)) return false;
  }
  if (!trim(conditions.if_none_match).empty()) {
    if (current && any_matches(conditions.if_none_match, *current, true)) return false;
  }
  return true;
}

}  // namespace vexan::webdav
