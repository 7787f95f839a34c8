#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vexan::core {

// Raw bytes, owned or viewed: what the codecs, the decoders and the links all speak, so each
// of them can name it without knowing the others.
using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

}  // namespace vexan::core
