#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexan::core::titles {

// Reads the code point at `pos` and moves `pos` past it. An invalid sequence yields U+FFFD
// and consumes its maximal ill-formed subpart (at least one byte), so every byte string reads
// as some text.
char32_t next_code_point(std::string_view text, std::size_t& pos);

// Appends the UTF-8 form of `cp`; surrogates and values above U+10FFFF become U+FFFD.
void append_code_point(std::string& out, char32_t cp);

std::u32string to_code_points(std::string_view text);
std::string to_utf8(std::u32string_view text);

// The text with every invalid sequence replaced by U+FFFD.
std::string sanitize_utf8(std::string_view text);

}  // namespace vexan::core::titles
