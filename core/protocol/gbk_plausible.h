#pragma once

#include <optional>
#include <string>

#include "core/bytes.h"

namespace vexan::core {

// Whether bytes read one per character (ISO 8859-1) read as Latin text: at least half of their
// non-ASCII characters sit where Latin text puts them (a letter U+00C0..U+00FF other than × and
// ÷ inside a word, touching an ASCII letter directly or through one more such letter; "¿" or
// "¡" opening a word; "°" after a digit; "«" or "»" beside a space or at an end). GBK read this
// way gives runs of symbols and accented capitals standing alone, which almost never do.
// Bytes without a non-ASCII character do not count as Latin.
bool reads_as_latin(ByteView bytes);

// The GBK reading of bytes when it is the likely one: the bytes do not read as Latin, and the
// reading has no error, no four-byte sequence (GBK text has none) and no private-use character.
std::optional<std::string> decode_plausible_gbk(ByteView bytes);

}  // namespace vexan::core
