#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vexan::shell {

// One member of a JSON object as it stands in the text: the key as its JSON string (quotes
// and escapes as written), the value's own text, and how many containers deep the value nests
// (0 for a string, number or literal).
struct RawMember {
  std::string_view key;
  std::string_view value;
  std::size_t depth = 0;
};

// Splits the text of one JSON object into its members without reading their values: strings
// are passed over by their quotes and escapes, containers by their brackets, so no value is
// built or walked recursively however deep it nests. None when the text is not one object
// (blanks around it aside) or a bracket or quote is left unmatched. What lies inside a value
// is not checked: whoever reads the value does that.
std::optional<std::vector<RawMember>> split_object_members(std::string_view text);

}  // namespace vexan::shell
