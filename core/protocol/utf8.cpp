/*
 * Decodes, checks and writes UTF-8. The decoding functions advance by next_utf8_step, which
 * reports how many bytes to consume whether or not they were well formed, so they agree on where a
 * character ends and on what counts as one ill-formed unit. Writing goes through append_utf8,
 * which replaces values that are not valid characters.
 */
#include "core/protocol/utf8.h"

namespace vexan::core {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool in(std::uint8_t b, std::uint8_t lo, std::uint8_t hi) {
  return b >= lo && b <= hi;
}

}  // namespace

// The lead byte fixes how many bytes must follow and the range of the second one; each accepted
// byte then adds six bits. For E4 BD A0 the value goes from 0x4 to 0x13D to 0x4F60.
Utf8Step next_utf8_step(ByteView bytes, std::size_t pos) {
  const std::uint8_t lead = bytes[pos];
  if (lead < 0x80) {
    return {lead, 1, true};
  }
  std::size_t need = 0;
  char32_t cp = 0;
  // The range the second byte must fall in; later bytes are always 0x80..0xBF.
  std::uint8_t lo = 0x80;
  std::uint8_t hi = 0xBF;
  // C0 and C1 are left out because they could only encode values below 0x80, which take one byte.
  if (in(lead, 0xC2, 0xDF)) {
    need = 1;
    cp = lead & 0x1FU;
  } else if (in(lead, 0xE0, 0xEF)) {
    need = 2;
    cp = lead & 0x0FU;
    // A smaller second byte would spell a value below 0x800, which has a shorter form.
    if (lead == 0xE0) lo = 0xA0;
    // ED A0 and above would encode the surrogates D800 to DFFF.
    if (lead == 0xED) hi = 0x9F;
  } else if (in(lead, 0xF0, 0xF4)) {
    need = 3;
    cp = lead & 0x07U;
    // Below 0x90 the value would fit in three bytes.
    if (lead == 0xF0) lo = 0x90;
    // Above 0x8F the value would pass U+10FFFF.
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return {kReplacement, 1, false};
  }
  std::size_t length = 1;
  for (std::size_t i = 0; i < need; ++i) {
    const std::size_t at = pos + length;
    if (at >= bytes.size()) {
      return {kReplacement, length, false};
    }
    const std::uint8_t b = bytes[at];
    if (!(i == 0 ? in(b, lo, hi) : in(b, 0x80, 0xBF))) {
      // The offending byte is not counted, so it starts the next step: E4 BD 'x' gives a length of
      // 2 and the 'x' survives.
      return {kReplacement, length, false};
    }
    cp = (cp << 6) | (b & 0x3FU);
    ++length;
  }
  return {cp, length, true};
}

bool is_valid_utf8(ByteView bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Utf8Step step = next_utf8_step(bytes, pos);
    if (!step.valid) return false;
    pos += step.length;
  }
  return true;
}

std::string latin1_to_utf8(ByteView bytes) {
  std::string out;
  // A byte of 0x80 or more takes two bytes in UTF-8, so twice the input is the upper bound.
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) append_utf8(out, b);
  return out;
}

std::string decode_utf8_lossy(ByteView bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Utf8Step step = next_utf8_step(bytes, pos);
    if (step.valid) {
      // Well-formed bytes are copied as they stand, so valid text comes out unchanged.
      out.append(reinterpret_cast<const char*>(bytes.data() + pos), step.length);
    } else {
      append_utf8(out, kReplacement);
    }
    pos += step.length;
  }
  return out;
}

std::string decode_utf8_lossy(std::string_view text) {
  return decode_utf8_lossy(text_bytes(text));
}

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  // The title rules walk text one character at a time, and most of it is ASCII.
  const auto lead = static_cast<std::uint8_t>(text[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  const Utf8Step step = next_utf8_step(text_bytes(text), pos);
  pos += step.length;
  return step.code_point;
}

std::u32string to_code_points(std::string_view text) {
  std::u32string out;
  // A code point consumes at least one byte, so the byte count is enough room.
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) out.push_back(next_code_point(text, pos));
  return out;
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t cp : text) append_utf8(out, cp);
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    cp = kReplacement;
  }
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::size_t utf8_prefix_length(std::string_view text, std::size_t max_bytes) {
  const ByteView bytes = text_bytes(text);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t length = next_utf8_step(bytes, pos).length;
    // Stops before the first unit that would cross the limit: three-byte characters with a limit
    // of 64 end at 63.
    if (pos + length > max_bytes) break;
    pos += length;
  }
  return pos;
}

}  // namespace vexan::core
