#pragma once

#include <cstdint>

#include <fmt/format.h>

#include "core/device/slots.h"
#include "core/device/transport.h"
#include "core/protocol/file_record.h"
#include "core/protocol/mem_record.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// Checks, before anything is written, that the unit is present and that its free bytes hold
// `data_len` plus one file record; answers the unit's memory record. Only the free count is
// compared. Defined in the header because the playlist library uses it without linking this
// one.
inline Result<RioMem> precheck_space(Transport& transport, std::uint8_t mem_unit,
                                     std::uint64_t data_len, Sleeper& sleeper = real_sleeper()) {
  VEXAN_TRY_ASSIGN(RioMem mem, get_mem_info(transport, mem_unit, sleeper));
  if (!mem.present()) {
    return CoreError::device(
        fmt::format("内存单元 {} 不存在{}", mem_unit, mem_unit == 1 ? "（SD 卡未插入？）" : ""));
  }
  const std::uint64_t need = data_len + kFileRecordSize;
  if (need <= mem.free) return mem;
  return CoreError::device(
      fmt::format("存储空间不足：需要 {} 字节（{}），仅有 {} 字节空闲（{}）。{}", need,
                  format_size(need), mem.free, format_size(mem.free), format_mem_summary(mem)));
}

}  // namespace vexan::core
