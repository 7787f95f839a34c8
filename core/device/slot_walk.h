#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/device/transport.h"
#include "core/protocol/file_record.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// A walk ends when this many empty slots follow one another.
inline constexpr int kEmptySlotRunLimit = 200;

// The raw reply of request 0x69 for one slot (normally 2048 bytes; a short reply as it came).
Result<Bytes> read_slot_buffer(Transport& transport, std::uint8_t mem_unit, std::uint16_t slot,
                               Sleeper& sleeper);

enum class SlotWalk : std::uint8_t { Continue, Stop };

struct SlotWalkRange {
  std::uint16_t first = 0;
  std::uint16_t last = 0;  // included
  // When not empty, a reply shorter than a record fails with Parse "{step}: RIO_FILEI returned
  // {} bytes, need 2048" before it is decoded.
  std::string_view short_reply_step;
};

// Why a walk ended.
enum class SlotWalkEnd : std::uint8_t { RangeEnd, Stopped, EmptyRun };

// Reads the slots of `range` in increasing order and hands every filled one to `on_file`
// (raw reply and decoded record) until it answers Stop, the range ends or 200 empty slots
// follow one another. The first error ends the walk and is returned.
// `on_read`, when given, hears the number of every slot read, filled or empty, as the walk goes.
using SlotVisitor = std::function<SlotWalk(ByteView raw, const RioFile& file)>;
using SlotReadCallback = std::function<void(std::uint16_t slot)>;
Result<SlotWalkEnd> walk_slots(Transport& transport, std::uint8_t mem_unit,
                               const SlotWalkRange& range, Sleeper& sleeper,
                               const SlotVisitor& on_file, const SlotReadCallback& on_read = {});

}  // namespace vexan::core
