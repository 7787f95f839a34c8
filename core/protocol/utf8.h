#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace vexan::core {

// One step through a byte sequence read as UTF-8: either a whole character, or one maximal
// ill-formed subpart (the unit that is replaced by one U+FFFD, as Unicode and WHATWG
// recommend).
struct Utf8Step {
  char32_t code_point = 0;  // U+FFFD when `valid` is false
  std::size_t length = 0;   // bytes consumed, at least 1 unless at the end
  bool valid = false;
};

// The step that starts at `pos` (which must lie inside `bytes`).
Utf8Step next_utf8_step(ByteView bytes, std::size_t pos);

bool is_valid_utf8(ByteView bytes);

// The bytes as UTF-8, each maximal ill-formed subpart replaced by U+FFFD.
std::string decode_utf8_lossy(ByteView bytes);
std::string decode_utf8_lossy(std::string_view text);

// Reads the character at `pos` of `text` and moves `pos` past it. An ill-formed subpart
// yields U+FFFD and is consumed whole (at least one byte), so every byte string reads as some
// text.
char32_t next_code_point(std::string_view text, std::size_t& pos);

// The text as code points, each ill-formed subpart as one U+FFFD.
std::u32string to_code_points(std::string_view text);
// The code points in UTF-8, as append_utf8 writes each.
std::string to_utf8(std::u32string_view text);

// Each byte as the code point of the same value (ISO 8859-1), in UTF-8.
std::string latin1_to_utf8(ByteView bytes);

// Appends the UTF-8 form of one code point; surrogates and values above U+10FFFF become
// U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

// The length of the longest prefix of `text` of at most `max_bytes` bytes that ends on a
// character boundary (an ill-formed subpart counts as one unit and is never split).
std::size_t utf8_prefix_length(std::string_view text, std::size_t max_bytes);

// The bytes of a text, for the byte-oriented decoders.
inline ByteView text_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace vexan::core
