#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexan::desktop {

// The parsed argument object keeps one copy of a repeated key, so a title item such as
// {"fileNo":1,"fileNo":2,...} would pass with its last value. This reads the call's JSON text as
// it comes and tells, for each element of the top-level array under `array_key` (the last such
// key, as the parsed object keeps it), the first of `known_keys` that its object names twice.
// Elements that are no objects, or name no key twice, get none. Text that is no JSON gives none.
std::vector<std::optional<std::string>> repeated_element_keys(
    std::string_view args_json, std::string_view array_key,
    const std::vector<std::string_view>& known_keys);

}  // namespace vexan::desktop
