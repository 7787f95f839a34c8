#pragma once

#include <optional>
#include <string>

#include "core/bytes.h"

namespace vexan::core {

// The GBK reading of bytes when it is both error-free and plausible: every two-byte character
// has a second byte of 0x80 or above, and no four-byte sequence occurs. Real GBK text almost
// always passes; Latin-1 accents followed by a Latin letter ("Björk") never do.
std::optional<std::string> decode_plausible_gbk(ByteView bytes);

}  // namespace vexan::core
