/*
 * Turns the raw memory record of a player into a RioMem and formats byte counts for display.
 * Parsing reads little-endian fields at fixed offsets, and the formatters work on plain numbers,
 * so they need no buffer.
 */
#include "core/protocol/mem_record.h"

#include <fmt/format.h>

#include "core/protocol/byte_order.h"
#include "core/protocol/device_string.h"

namespace vexan::core {
namespace {

// A double, so that dividing the 32-bit sizes by it keeps the fraction.
constexpr double kMiB = 1048576.0;
constexpr double kKiB = 1024.0;

}  // namespace

Result<RioMem> parse_rio_mem(ByteView buffer) {
  // Checked before any read, as the last field starts at offset 192. A longer buffer is accepted.
  if (buffer.size() < kMemRecordSize) {
    return CoreError::parse(fmt::format("parse_rio_mem: buffer too short (got {}, need {})",
                                        buffer.size(), kMemRecordSize));
  }
  RioMem mem;
  mem.total = read_u32_le(buffer, 16);
  mem.used = read_u32_le(buffer, 20);
  mem.free = read_u32_le(buffer, 24);
  mem.extra = read_u32_le(buffer, 28);
  mem.name_64 = read_record_cstr(buffer, 64);
  mem.name_192 = read_record_cstr(buffer, 192);
  return mem;
}

std::string format_mem_summary(const RioMem& mem) {
  return fmt::format("{:.1f}MB used / {:.1f}MB free / {:.1f}MB total", mem.used / kMiB,
                     mem.free / kMiB, mem.total / kMiB);
}

std::string format_size(std::uint64_t bytes) {
  if (bytes < 1024) return fmt::format("{}B", bytes);
  if (bytes < 1048576) return fmt::format("{:.1f}KB", static_cast<double>(bytes) / kKiB);
  return fmt::format("{:.1f}MB", static_cast<double>(bytes) / kMiB);
}

}  // namespace vexan::core
