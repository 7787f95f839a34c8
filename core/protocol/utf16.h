#pragma once

#include <string>

#include "core/bytes.h"

namespace vexan::core {

enum class Utf16Order { kLittle, kBig };

// UTF-16 code units read from `bytes` in the given order, as UTF-8: a surrogate pair becomes its
// one character, an unpaired surrogate U+FFFD, and an odd last byte is dropped. With
// `stop_at_nul` the text ends before the first NUL unit.
std::string decode_utf16(ByteView bytes, Utf16Order order, bool stop_at_nul = false);

}  // namespace vexan::core
