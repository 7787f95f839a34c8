#pragma once

#include <string_view>

#include "core/result.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// Reads the text of a call's arguments as the page wrote it: strictly (no trailing text, no
// lone surrogate, no invalid UTF-8, no number beyond a double) and nested at most
// kMaxJsonDepth levels, which is checked before a value is built. The error says what is
// wrong and where, e.g. "arguments are not valid JSON: parse error at line 1, column 13: …".
core::Result<Json> parse_args_json(std::string_view text);

}  // namespace vexan::desktop
