#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vexan::shell {

// One file of the page as the build embedded it: its request path and its Brotli body.
struct EmbeddedAsset {
  std::string_view path;
  std::span<const unsigned char> brotli_body;
  std::size_t size = 0;  // decompressed
};

// The table the build generates from the page's files and the font.
std::span<const EmbeddedAsset> embedded_assets();

}  // namespace vexan::shell
