#pragma once

#include <optional>
#include <string_view>

namespace vexan::core::titles {

// The default Mandarin reading of `cp` in plain form (lower-case letters, ü and ê, no
// tones), or none when the table has no reading for it.
std::optional<std::string_view> pinyin_reading(char32_t cp);

// A Han character as the slug rule sees it: inside one of its ranges and with a reading.
bool is_han_character(char32_t cp);

}  // namespace vexan::core::titles
