#pragma once

#include <optional>
#include <string>

#include "core/bytes.h"

namespace vexan::core {

// Whether bytes read one per character (ISO 8859-1) read as Latin text: at least half of their
// non-ASCII characters sit where Latin text puts them. Those are a letter U+00C0..U+00FF other
// than × and ÷ inside a word (touching an ASCII letter directly or through one more such
// letter); any other symbol U+00A1..U+00BF between a letter and an ASCII letter, as "´" in
// "It´s" and "·" in "Il·lusions"; "¿" or "¡" opening a word; "°" after a digit; "«" after a
// space or at the start and before a letter or a space; "»" after a letter, a space or ASCII
// punctuation and before a space or at the end. A character in a run of three or more
// non-ASCII characters never sits naturally: two Chinese characters in GBK make a run of four,
// and Latin words almost never put three accented letters side by side. One Chinese character
// beside ASCII letters ("DJ东") may still read as Latin; that is left so, because a Latin title
// misread as GBK is the worse fault. Bytes without a non-ASCII character do not count as Latin.
bool reads_as_latin(ByteView bytes);

// The GBK reading of bytes when it is the likely one: the bytes do not read as Latin, and the
// reading has no error, no four-byte sequence (GBK text has none) and no private-use character.
std::optional<std::string> decode_plausible_gbk(ByteView bytes);

}  // namespace vexan::core
