/*
 * Builds memory records byte by byte, parses them and checks the fields, the presence rule and the
 * summary line. A separate table checks the unit thresholds of format_size.
 */
#include "core/protocol/mem_record.h"

#include <gtest/gtest.h>

#include "core/protocol/byte_order.h"

namespace vexan::core {
namespace {

Bytes mem_record(std::uint32_t total, std::uint32_t used, std::uint32_t free) {
  // The zero fill leaves a NUL after each name copied in below.
  Bytes record(kMemRecordSize, 0);
  write_u32_le(record, 16, total);
  write_u32_le(record, 20, used);
  write_u32_le(record, 24, free);
  write_u32_le(record, 28, 0xDEADBEEF);
  std::copy_n("INTERNAL", 8, record.begin() + 64);
  std::copy_n("Rio", 3, record.begin() + 192);
  return record;
}

TEST(MemRecord, Parse) {
  const RioMem mem = parse_rio_mem(mem_record(134217728, 31457280, 102760448)).value();
  // Aggregate order follows the struct, names first, not the order of the fields in the record.
  const RioMem want{"INTERNAL", "Rio", 134217728, 31457280, 102760448, 0xDEADBEEF};
  EXPECT_EQ(mem, want);
  EXPECT_TRUE(mem.present());
  // 31457280 / 1048576 = 30, 102760448 / 1048576 = 98, and the two add up to the total of 128.
  EXPECT_EQ(format_mem_summary(mem), "30.0MB used / 98.0MB free / 128.0MB total");
}

TEST(MemRecord, UnitWithoutCapacityIsAbsent) {
  const RioMem mem = parse_rio_mem(mem_record(0, 0, 0)).value();
  EXPECT_FALSE(mem.present());
  EXPECT_EQ(format_mem_summary(mem), "0.0MB used / 0.0MB free / 0.0MB total");
}

TEST(FormatSize, Thresholds) {
  // The unit is chosen before rounding, so 1048575 stays in KB and 1023.999 prints as 1024.0.
  const struct {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0B"},
      {1023, "1023B"},
      {1024, "1.0KB"},
      {1536, "1.5KB"},
      {1048575, "1024.0KB"},
      {1048576, "1.0MB"},
      {5000000000ULL, "4768.4MB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_size(c.bytes), c.text) << c.bytes;
  }
}

}  // namespace
}  // namespace vexan::core
