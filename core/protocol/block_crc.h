#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/bytes.h"

namespace vexan::core {

// Every upload, overwrite and download moves data in blocks of this size; the checksum always
// covers a whole block (a short last block is padded with zeros first).
inline constexpr std::size_t kBlockSize = 16384;

// The player's lookup table: the polynomial 0x04C11DB7 as written, in a right-shifting
// register (not the bit-reversed form of the common CRC-32).
const std::array<std::uint32_t, 256>& block_crc_table();

// The checksum a "CRIODATA" packet announces for a block, taken over every byte given
// (callers pass exactly kBlockSize bytes); no final inversion.
std::uint32_t block_crc(ByteView block);

}  // namespace vexan::core
