/*
 * Computes a 32-bit checksum over a block, one byte at a time, from a table built at compile time.
 */
#include "core/protocol/block_crc.h"

namespace vexan::core {
namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7;

constexpr std::array<std::uint32_t, 256> make_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < table.size(); ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) {
      // Shifts right with the constant unreversed, so the values differ from the usual CRC-32
      // table.
      c = (c & 1U) ? (c >> 1) ^ kPolynomial : c >> 1;
    }
    table[i] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = make_table();

}  // namespace

const std::array<std::uint32_t, 256>& block_crc_table() {
  return kTable;
}

std::uint32_t block_crc(ByteView block) {
  // Starts at 0 with no final inversion, so an empty block gives 0.
  std::uint32_t c = 0;
  for (const std::uint8_t b : block) {
    c = (c >> 8) ^ kTable[(c ^ b) & 0xFFU];
  }
  return c;
}

}  // namespace vexan::core
