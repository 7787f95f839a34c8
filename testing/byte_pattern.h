#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bytes.h"

namespace vexan::testing {

// Data whose bytes differ from their neighbours, so a shifted or dropped byte shows.
inline core::Bytes byte_pattern(std::size_t size, std::uint8_t step = 7) {
  core::Bytes data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * step + 3);
  return data;
}

}  // namespace vexan::testing
