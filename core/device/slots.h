#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/device/slot_listing.h"
#include "core/device/slot_walk.h"
#include "core/device/transport.h"
#include "core/protocol/file_record.h"
#include "core/protocol/mem_record.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// The memory record of one memory unit (0 internal memory, 1 SD card).
Result<RioMem> get_mem_info(Transport& transport, std::uint8_t mem_unit,
                            Sleeper& sleeper = real_sleeper());

// A unit the player reports without memory (an SD slot with no card): Device
// "内存单元 {n} 不存在", with "（SD 卡未插入？）" after it for unit 1.
CoreError unit_absent_error(std::uint8_t mem_unit);

// The memory record of a unit that is there; unit_absent_error for one that is not.
Result<RioMem> get_present_mem_info(Transport& transport, std::uint8_t mem_unit,
                                    Sleeper& sleeper = real_sleeper());

// The file record of one slot; none for an empty slot.
Result<std::optional<RioFile>> read_slot(Transport& transport, std::uint8_t mem_unit,
                                         std::uint16_t slot, Sleeper& sleeper = real_sleeper());

// The last slot a listing reads.
inline constexpr std::uint16_t kListLastSlot = 3000;

// Every filled slot from 1 to 3000 in slot order; the walk ends after 200 empty slots in a
// row. The first failing read fails the whole listing. `on_read` hears each slot read.
Result<std::vector<RioFile>> list_files(Transport& transport, std::uint8_t mem_unit,
                                        Sleeper& sleeper = real_sleeper(),
                                        const SlotReadCallback& on_read = {});

// The same walk, with the bytes each filled slot answered.
Result<SlotListing> list_files_and_records(Transport& transport, std::uint8_t mem_unit,
                                           Sleeper& sleeper = real_sleeper(),
                                           const SlotReadCallback& on_read = {});

// The 2048 bytes of the lowest slot that holds `file_no`, exactly as the player sent them;
// none when the walk ends without it. Slots 0 to 2999 are searched, and slot 3000 too when
// no run of 200 empty slots ended the walk: the listing shows a file there.
Result<std::optional<Bytes>> find_slot_buffer_by_file_no(Transport& transport,
                                                         std::uint8_t mem_unit,
                                                         std::uint32_t file_no,
                                                         Sleeper& sleeper = real_sleeper());

// The number the player gave to a file just written with `expected` as its record: the
// greatest number whose size, type and modification date match, else the greatest whose
// size and type match (some players override the date). Slots 0 to 2999 are searched, and
// slot 3000 too when they held no match and no run of 200 empty slots ended the walk. Fails
// with a Device error when neither exists.
Result<std::uint32_t> find_uploaded_file_no(Transport& transport, std::uint8_t mem_unit,
                                            const RioFile& expected,
                                            Sleeper& sleeper = real_sleeper());

// The two halves of find_uploaded_file_no, for a caller that looks at the same slots again:
// the filled slots its search reads, in slot order, with the bytes each answered where the file
// has the expected size and type (empty for the others), and its choice among them (logged as
// it logs it).
Result<SlotListing> list_slots_after_write(Transport& transport, std::uint8_t mem_unit,
                                           const RioFile& expected,
                                           Sleeper& sleeper = real_sleeper());
Result<std::uint32_t> choose_uploaded_file_no(const SlotListing& after, std::uint8_t mem_unit,
                                              const RioFile& expected);

// The text of a refused upload into a unit whose file slots are all taken.
inline constexpr const char* kUnitFullText = "设备文件数已达上限 (3000)";

// Whether the unit has a free slot for one more file. Slots 1 to 3000 hold its files and a new
// one goes into a free one. The last slot is read first: a unit whose slots fill from the
// start has room exactly when it is free. Only when it is taken are slots 1 on read, up to
// the first free one (files deleted leave holes).
Result<bool> unit_has_free_slot(Transport& transport, std::uint8_t mem_unit,
                                Sleeper& sleeper = real_sleeper());

// Fails with Other kUnitFullText when the unit has no free slot, before anything is written:
// a player may put a new file over the one in the last slot.
Status check_unit_has_room(Transport& transport, std::uint8_t mem_unit,
                           Sleeper& sleeper = real_sleeper());

}  // namespace vexan::core
