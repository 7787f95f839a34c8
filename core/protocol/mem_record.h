#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/bytes.h"
#include "core/result.h"

namespace vexan::core {

// The 256-byte record that describes one memory unit.
inline constexpr std::size_t kMemRecordSize = 256;

// The decoded memory record. Sizes are 32-bit, as the player stores them.
struct RioMem {
  std::string name_64;
  std::string name_192;
  std::uint32_t total = 0;  // 0 when the unit is absent (no SD card inserted)
  std::uint32_t used = 0;
  std::uint32_t free = 0;
  std::uint32_t extra = 0;

  bool present() const { return total != 0; }

  friend bool operator==(const RioMem&, const RioMem&) = default;
};

// Fails with CoreError::Parse on a buffer shorter than 256 bytes.
Result<RioMem> parse_rio_mem(ByteView buffer);

// "{used}MB used / {free}MB free / {total}MB total", one decimal each.
std::string format_mem_summary(const RioMem& mem);

// "{n}B" below 1 KiB, then "{:.1f}KB" below 1 MiB, then "{:.1f}MB".
std::string format_size(std::uint64_t bytes);

}  // namespace vexan::core
