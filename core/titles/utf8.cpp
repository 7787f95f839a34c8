/*
 * Converts between UTF-8 and code points with ICU's macros. next_code_point and append_code_point
 * do the work for one character, and the other functions loop over them, so the handling of
 * invalid input sits in these two.
 */
#include "core/titles/utf8.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace vexan::core::titles {
namespace {

constexpr UChar32 kReplacementCharacter = 0xFFFD;
constexpr std::size_t kLongestSequence = 4;

}  // namespace

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  // No sequence is longer than four bytes, so a window of four keeps the index small.
  const auto* window = reinterpret_cast<const std::uint8_t*>(text.data() + pos);
  // Near the end the window shrinks to the bytes that are left. The position must lie before the
  // end of the text, as the loops below ensure.
  const auto length = static_cast<int32_t>(std::min(kLongestSequence, text.size() - pos));
  int32_t consumed = 0;
  UChar32 cp = 0;
  U8_NEXT_OR_FFFD(window, consumed, length, cp);
  pos += static_cast<std::size_t>(consumed);
  return static_cast<char32_t>(cp);
}

void append_code_point(std::string& out, char32_t cp) {
  auto c = static_cast<UChar32>(cp);
  // The unsafe macro checks nothing itself, so bad values are replaced first. Values above
  // 0x7FFFFFFF turn negative in the cast, hence the test below zero.
  if (c < 0 || c > 0x10FFFF || U_IS_SURROGATE(c)) c = kReplacementCharacter;
  std::uint8_t buffer[kLongestSequence];
  int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, c);
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

std::u32string to_code_points(std::string_view text) {
  std::u32string out;
  // A code point takes at least one byte, so this is enough for any input.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) out.push_back(next_code_point(text, pos));
  return out;
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t cp : text) append_code_point(out, cp);
  return out;
}

std::string sanitize_utf8(std::string_view text) {
  std::string out;
  // The result can outgrow this: a lone 0xFF becomes three bytes.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) append_code_point(out, next_code_point(text, pos));
  return out;
}

}  // namespace vexan::core::titles
