#pragma once

#include <string>

namespace vexan::core::titles {

// Unicode White_Space.
bool is_white_space(char32_t cp);

// Alphabetic, or a number of category Nd, Nl or No, or White_Space: what the slug rule keeps
// when other characters are to be dropped.
bool is_alphanumeric_or_space(char32_t cp);

// The full (possibly multi-character) upper-case mapping of one character.
std::u32string to_upper_full(char32_t cp);

}  // namespace vexan::core::titles
