/*
 * Reads a unit's slots one at a time and decodes each reply to learn whether the slot is filled.
 * walk_slots also tells its caller why it ended, so that a search can decide whether to read on
 * past its range.
 */
#include "core/device/slot_walk.h"

#include <fmt/format.h>

#include "core/device/control.h"
#include "core/device/requests.h"

namespace vexan::core {

Result<Bytes> read_slot_buffer(Transport& transport, std::uint8_t mem_unit, std::uint16_t slot,
                               Sleeper& sleeper) {
  // The request has to come first, since it names the slot whose record the bulk read fetches.
  VEXAN_TRY(send_command(transport, OP_RIO_FILEI, mem_unit, slot, sleeper));
  return transport.bulk_in(kBulkInEndpoint, kFileRecordSize);
}

Result<SlotWalkEnd> walk_slots(Transport& transport, std::uint8_t mem_unit,
                               const SlotWalkRange& range, Sleeper& sleeper,
                               const SlotVisitor& on_file, const SlotReadCallback& on_read) {
  int empty_run = 0;
  // The counter is 32 bits wide so that it can pass a `last` of 65535 instead of wrapping to 0.
  for (std::uint32_t slot = range.first; slot <= range.last; ++slot) {
    VEXAN_TRY_ASSIGN(const Bytes raw, read_slot_buffer(transport, mem_unit,
                                                       static_cast<std::uint16_t>(slot), sleeper));
    if (!range.short_reply_step.empty() && raw.size() < kFileRecordSize) {
      return CoreError::parse(fmt::format("{}: RIO_FILEI returned {} bytes, need {}",
                                          range.short_reply_step, raw.size(), kFileRecordSize));
    }
    VEXAN_TRY_ASSIGN(const RioFile file, parse_rio_file(raw));
    if (on_read) on_read(static_cast<std::uint16_t>(slot));
    if (file.file_no == 0) {
      if (++empty_run >= kEmptySlotRunLimit) return SlotWalkEnd::EmptyRun;
      continue;
    }
    // A filled slot starts the count again, so only unbroken runs end the walk.
    empty_run = 0;
    if (on_file(raw, file) == SlotWalk::Stop) return SlotWalkEnd::Stopped;
  }
  return SlotWalkEnd::RangeEnd;
}

}  // namespace vexan::core
