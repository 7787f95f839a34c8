/*
 * Decides, from the unit's own memory record, whether a new file fits. One function reads that
 * record over USB, the other applies the rule to it without any device call, and the record goes
 * back to the caller only when the rule holds.
 */
#include "core/upload/precheck_space.h"

#include <fmt/format.h>

#include "core/device/slots.h"
#include "core/protocol/file_record.h"

namespace vexan::core {

Status check_free_space(const RioMem& mem, std::uint8_t mem_unit, std::uint64_t data_len) {
  if (!mem.present()) {
    return CoreError::device(
        fmt::format("内存单元 {} 不存在{}", mem_unit, mem_unit == 1 ? "（SD 卡未插入？）" : ""));
  }
  // 40000 bytes of data need 42048, and a free count of exactly 42048 still passes.
  const std::uint64_t need = data_len + kFileRecordSize;
  if (need <= mem.free) return {};
  return CoreError::refusal(
      CoreError::Refusal::NoSpace, CoreError::Kind::Device,
      fmt::format("存储空间不足：需要 {} 字节（{}），仅有 {} 字节空闲（{}）。{}", need,
                  format_size(need), mem.free, format_size(mem.free), format_mem_summary(mem)));
}

Result<RioMem> precheck_space(Transport& transport, std::uint8_t mem_unit, std::uint64_t data_len,
                              Sleeper& sleeper) {
  VEXAN_TRY_ASSIGN(RioMem mem, get_mem_info(transport, mem_unit, sleeper));
  VEXAN_TRY(check_free_space(mem, mem_unit, data_len));
  return mem;
}

}  // namespace vexan::core
