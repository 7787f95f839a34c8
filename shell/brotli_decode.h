#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace vexan::shell {

// Decompresses a whole Brotli stream whose decompressed size is known; none when the data is
// not a valid stream of exactly that size.
std::optional<std::string> brotli_decode(std::span<const unsigned char> compressed,
                                         std::size_t expected_size);

}  // namespace vexan::shell
