#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vexan::core {

// The text of one text-frame body, its encoding byte first: 3 as UTF-8; 0 as UTF-8 when it is
// valid UTF-8, else as GBK when that reading is plausible, else as Latin-1; 1 as UTF-16
// (little-endian unless a byte-order mark says otherwise; the mark is not part of the text),
// 2 as UTF-16 big-endian. The text ends at the first zero character. Invalid sequences become
// U+FFFD; an empty body or an unknown encoding gives the empty text.
std::string decode_id3_text(std::span<const std::uint8_t> body);

}  // namespace vexan::core
