#pragma once

#include <cstdint>
#include <functional>

namespace vexan::core {

// Called between blocks with the data bytes moved so far (zero fill not counted, saturating
// at 4294967295) and the total. An empty function reports nothing.
using ProgressCallback = std::function<void(std::uint32_t transferred, std::uint32_t total)>;

// transferred + step, held at the largest 32-bit number instead of wrapping.
inline std::uint32_t saturating_add(std::uint32_t transferred, std::size_t step) {
  const std::uint64_t sum = static_cast<std::uint64_t>(transferred) + step;
  return sum > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(sum);
}

}  // namespace vexan::core
