/*
 * Answers questions about single characters from ICU's property data, and carries ICU's UTF-16
 * case mapping over to whole code points.
 */
#include "core/titles/char_props.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <array>

namespace vexan::core::titles {

bool is_white_space(char32_t cp) {
  return u_isUWhiteSpace(static_cast<UChar32>(cp));
}

bool is_alphanumeric_or_space(char32_t cp) {
  const auto c = static_cast<UChar32>(cp);
  // The alphabetic property is wider than the letter categories: it takes in the circled letter Ⓐ,
  // whose category is a symbol.
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_isUWhiteSpace(c)) return true;
  const auto category = u_charType(c);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER ||
         category == U_OTHER_NUMBER;
}

std::u32string to_upper_full(char32_t cp) {
  const auto c = static_cast<UChar32>(cp);
  std::array<UChar, 2> source{};
  int32_t source_length = 0;
  UBool unused_error = false;
  // A code point above 0xFFFF fills both units; a value above 0x10FFFF sets the error flag and is
  // returned unchanged.
  U16_APPEND(source.data(), source_length, 2, c, unused_error);
  if (unused_error) return std::u32string(1, cp);

  // No character's full upper-case mapping is longer than three UTF-16 units.
  std::array<UChar, 8> upper{};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t upper_length = u_strToUpper(upper.data(), static_cast<int32_t>(upper.size()),
                                            source.data(), source_length, "", &status);
  if (U_FAILURE(status) || upper_length > static_cast<int32_t>(upper.size())) {
    return std::u32string(1, cp);
  }
  // One character can become several: ß gives "SS". U16_NEXT moves i itself and joins a surrogate
  // pair into one code point.
  std::u32string out;
  for (int32_t i = 0; i < upper_length;) {
    UChar32 unit = 0;
    U16_NEXT(upper.data(), i, upper_length, unit);
    out.push_back(static_cast<char32_t>(unit));
  }
  return out;
}

}  // namespace vexan::core::titles
