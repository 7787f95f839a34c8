/*
 * Pins the checksum's lookup table and results to fixed values, so that a change of polynomial,
 * shift direction or starting value shows up as a failed case.
 */
#include "core/protocol/block_crc.h"

#include <string_view>

#include <gtest/gtest.h>

namespace vexan::core {
namespace {

ByteView ascii(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Index 128 has its only set bit reach the bottom after seven right shifts, so the eighth step
// leaves the polynomial itself.
TEST(BlockCrc, TableEntries) {
  const struct {
    std::size_t index;
    std::uint32_t value;
  } cases[] = {
      {0, 0x00000000}, {1, 0x06233697}, {2, 0x05C45641}, {3, 0x03E760D6}, {128, 0x04C11DB7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(block_crc_table()[c.index], c.value) << "entry " << c.index;
  }
}

TEST(BlockCrc, CheckValues) {
  const Bytes zero_block(kBlockSize, 0);
  const std::uint8_t single[] = {0x61};
  const struct {
    const char* name;
    ByteView input;
    std::uint32_t crc;
  } cases[] = {
      {"abc", ascii("abc"), 0x031A73AE},
      {"123456789", ascii("123456789"), 0x0328B978},
      {"single byte 0x61", single, 0x03D26C4D},
      {"zero block", zero_block, 0},
      {"empty", {}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(block_crc(c.input), c.crc) << c.name;
  }
}

TEST(BlockCrc, StaysBelowTwoToThe27) {
  Bytes block(kBlockSize);
  for (std::size_t i = 0; i < block.size(); ++i) {
    // 131 is odd, so the bytes run through all 256 values: 7, 138, 13 and so on.
    block[i] = static_cast<std::uint8_t>(i * 131 + 7);
  }
  // The polynomial lies below 2^27, and right shifts and XORs cannot set a higher bit.
  EXPECT_LT(block_crc(block), 0x08000000U);
  for (const std::uint32_t entry : block_crc_table()) {
    EXPECT_LT(entry, 0x08000000U);
  }
}

}  // namespace
}  // namespace vexan::core
