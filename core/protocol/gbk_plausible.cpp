#include "core/protocol/gbk_plausible.h"

#include <algorithm>

#include "core/protocol/gb18030.h"
#include "core/protocol/utf8.h"

namespace vexan::core {
namespace {

bool is_ascii_letter(std::uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

bool is_ascii_digit(std::uint8_t b) {
  return b >= '0' && b <= '9';
}

// A Latin-1 letter: U+00C0..U+00FF without the multiplication and division signs.
bool is_latin_letter(std::uint8_t b) {
  return b >= 0xC0 && b != 0xD7 && b != 0xF7;
}

bool is_letter(std::uint8_t b) {
  return is_ascii_letter(b) || is_latin_letter(b);
}

bool is_ascii_punctuation(std::uint8_t b) {
  return (b >= '!' && b <= '/') || (b >= ':' && b <= '@') || (b >= '[' && b <= '`') ||
         (b >= '{' && b <= '~');
}

// A Latin-1 symbol: U+00A1..U+00BF.
bool is_latin_symbol(std::uint8_t b) {
  return b >= 0xA1 && b <= 0xBF;
}

constexpr std::size_t kLongRun = 3;

// Whether the character at `i` is one of three or more non-ASCII characters in a row. Two
// Chinese characters read one byte per character make a run of four; real Latin words almost
// never put three accented letters side by side.
bool in_long_run(ByteView text, std::size_t i) {
  std::size_t first = i;
  while (first > 0 && text[first - 1] >= 0x80) --first;
  std::size_t end = i + 1;
  while (end < text.size() && text[end] >= 0x80) ++end;
  return end - first >= kLongRun;
}

// Whether the non-ASCII character at `i` sits where Latin text puts such a character.
bool sits_naturally(ByteView text, std::size_t i) {
  if (in_long_run(text, i)) return false;
  const std::uint8_t c = text[i];
  const auto at = [&](std::ptrdiff_t offset) -> std::optional<std::uint8_t> {
    const std::ptrdiff_t pos = static_cast<std::ptrdiff_t>(i) + offset;
    if (pos < 0 || pos >= static_cast<std::ptrdiff_t>(text.size())) return std::nullopt;
    return text[static_cast<std::size_t>(pos)];
  };
  const auto is = [](std::optional<std::uint8_t> b, bool (*test)(std::uint8_t)) {
    return b && test(*b);
  };
  if (is_latin_letter(c)) {
    // Inside a word: an ASCII letter beside it, or beside the next Latin-1 letter on one side.
    return is(at(-1), is_ascii_letter) || is(at(1), is_ascii_letter) ||
           (is(at(-1), is_latin_letter) && is(at(-2), is_ascii_letter)) ||
           (is(at(1), is_latin_letter) && is(at(2), is_ascii_letter));
  }
  switch (c) {
    case 0xBF:  // ¿
    case 0xA1:  // ¡
      return !is(at(-1), is_letter) && !is(at(-1), is_ascii_digit) && is(at(1), is_letter);
    case 0xB0:  // °
      return is(at(-1), is_ascii_digit);
    case 0xAB:  // « opens a quotation: after a space or at the start, before its first word
      return (!at(-1) || at(-1) == ' ') && (is(at(1), is_letter) || at(1) == ' ');
    case 0xBB:  // » closes one: after its last word or punctuation, before a space or the end
      return (!at(1) || at(1) == ' ') &&
             (is(at(-1), is_letter) || at(-1) == ' ' || is(at(-1), is_ascii_punctuation));
    default:
      // An acute accent for an apostrophe ("It´s"), a Catalan middle dot ("Il·lusions").
      return is_latin_symbol(c) && is(at(-1), is_letter) && is(at(1), is_ascii_letter);
  }
}

bool is_lead_byte(std::uint8_t b) {
  return b >= 0x81 && b <= 0xFE;
}

// A lead byte followed by a digit starts a four-byte sequence, which GBK text never holds.
bool has_four_byte_sequence(ByteView bytes) {
  for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
    if (!is_lead_byte(bytes[pos])) continue;
    if (pos + 1 < bytes.size() && is_ascii_digit(bytes[pos + 1])) return true;
    ++pos;
  }
  return false;
}

bool is_private_use(char32_t cp) {
  return (cp >= 0xE000 && cp <= 0xF8FF) || cp >= 0xF0000;
}

bool has_private_use(const std::string& utf8) {
  const ByteView bytes = text_bytes(utf8);
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Utf8Step step = next_utf8_step(bytes, pos);
    if (is_private_use(step.code_point)) return true;
    pos += step.length;
  }
  return false;
}

}  // namespace

bool reads_as_latin(ByteView bytes) {
  std::size_t non_ascii = 0;
  std::size_t natural = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] < 0x80) continue;
    ++non_ascii;
    if (sits_naturally(bytes, i)) ++natural;
  }
  return non_ascii > 0 && 2 * natural >= non_ascii;
}

std::optional<std::string> decode_plausible_gbk(ByteView bytes) {
  if (reads_as_latin(bytes) || has_four_byte_sequence(bytes)) return std::nullopt;
  Gb18030Text gbk = decode_gb18030(bytes);
  if (gbk.had_errors || has_private_use(gbk.text)) return std::nullopt;
  return std::move(gbk.text);
}

}  // namespace vexan::core
