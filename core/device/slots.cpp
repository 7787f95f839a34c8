/*
 * Answers questions about a memory unit by sending slot and memory requests: what it holds, where
 * a file number is, whether one more file fits, and which number a new file got. Listings and
 * searches hand walk_slots a visitor that gathers files or stops at a match, while the room check
 * reads single slots through read_slot. After an upload, list_slots_after_write gathers the files
 * and choose_uploaded_file_no picks among them without further requests. Nothing is kept between
 * calls, and a failing read ends the call with its error.
 */
#include "core/device/slots.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include <fmt/format.h>

#include "core/device/control.h"
#include "core/device/device_log.h"
#include "core/device/requests.h"
#include "core/device/slot_walk.h"
#include "core/protocol/device_string.h"

namespace vexan::core {
namespace {

// list_files reads slots 1..3000; the searches read 0..2999, and slot 3000 too when they met
// no match and no end of the used slots before it.
constexpr std::uint16_t kLastSlot = kListLastSlot;
// With an empty step a short reply still fails, but in parse_rio_file and with that function's
// message.
constexpr SlotWalkRange kListRange{.first = 1, .last = kLastSlot, .short_reply_step = {}};
constexpr std::uint16_t kSearchFirst = 0;
constexpr std::uint16_t kSearchLast = 2999;

// Slots 0 to 2999 for a file just written, then slot 3000 when they held no match and no run
// of empty slots ended the walk: a full unit puts a new file in the last slot, which the
// listing shows.
Status search_for_written_file(Transport& transport, std::uint8_t mem_unit, Sleeper& sleeper,
                               const SlotVisitor& consider, const std::function<bool()>& found) {
  const SlotWalkRange range{.first = kSearchFirst, .last = kSearchLast, .short_reply_step = {}};
  VEXAN_TRY_ASSIGN(const SlotWalkEnd end,
                   walk_slots(transport, mem_unit, range, sleeper, consider));
  // `found` is asked only after the walk, because the visitor sets the match while the slots go
  // by. A walk that ended on empty slots leaves slot 3000 unread, even if a file is there.
  if (end != SlotWalkEnd::RangeEnd || found()) return {};
  const SlotWalkRange last{.first = kLastSlot, .last = kLastSlot, .short_reply_step = {}};
  // The same visitor is used, so a file in slot 3000 is gathered behind the others and slot order
  // is kept.
  VEXAN_TRY(walk_slots(transport, mem_unit, last, sleeper, consider));
  return {};
}

}  // namespace

// An absent card is not an error here: the record arrives with a total of 0 and present() is
// false. A short record fails in parse_rio_mem.
Result<RioMem> get_mem_info(Transport& transport, std::uint8_t mem_unit, Sleeper& sleeper) {
  VEXAN_TRY(send_command(transport, OP_RIO_MEMINFO, mem_unit, 0, sleeper));
  VEXAN_TRY_ASSIGN(const Bytes reply, transport.bulk_in(kBulkInEndpoint, kMemRecordSize));
  return parse_rio_mem(reply);
}

CoreError unit_absent_error(std::uint8_t mem_unit) {
  return CoreError::device(
      fmt::format("内存单元 {} 不存在{}", mem_unit, mem_unit == 1 ? "（SD 卡未插入？）" : ""));
}

// A failed request keeps its own error; only a record that arrived and shows no memory becomes
// unit_absent_error.
Result<RioMem> get_present_mem_info(Transport& transport, std::uint8_t mem_unit, Sleeper& sleeper) {
  VEXAN_TRY_ASSIGN(RioMem mem, get_mem_info(transport, mem_unit, sleeper));
  if (!mem.present()) return unit_absent_error(mem_unit);
  return mem;
}

// There are three outcomes: an error for a failed or short read, an empty optional for file number
// 0, and the file otherwise. Callers must check the Result before the optional.
Result<std::optional<RioFile>> read_slot(Transport& transport, std::uint8_t mem_unit,
                                         std::uint16_t slot, Sleeper& sleeper) {
  VEXAN_TRY_ASSIGN(const Bytes raw, read_slot_buffer(transport, mem_unit, slot, sleeper));
  VEXAN_TRY_ASSIGN(RioFile file, parse_rio_file(raw));
  if (file.file_no == 0) return std::optional<RioFile>{};
  return std::optional<RioFile>{std::move(file)};
}

namespace {

// The listing walk; the slots' bytes are kept only where `records` is given.
Status walk_listing(Transport& transport, std::uint8_t mem_unit, Sleeper& sleeper,
                    const SlotReadCallback& on_read, std::vector<RioFile>& files,
                    std::vector<Bytes>* records) {
  VEXAN_TRY(walk_slots(
      transport, mem_unit, kListRange, sleeper,
      [&](ByteView raw, const RioFile& file) {
        // `files` and `records` grow in the same call, which keeps records[i] the slot of
        // files[i].
        files.push_back(file);
        // The view points into a buffer that walk_slots holds for one slot only, so the bytes have
        // to be copied.
        if (records != nullptr) records->emplace_back(raw.begin(), raw.end());
        return SlotWalk::Continue;
      },
      on_read));
  return {};
}

}  // namespace

Result<std::vector<RioFile>> list_files(Transport& transport, std::uint8_t mem_unit,
                                        Sleeper& sleeper, const SlotReadCallback& on_read) {
  std::vector<RioFile> files;
  // Passing no `records` avoids keeping up to 3000 times 2048 bytes, about 6 MB, that this caller
  // does not return.
  VEXAN_TRY(walk_listing(transport, mem_unit, sleeper, on_read, files, nullptr));
  return files;
}

Result<SlotListing> list_files_and_records(Transport& transport, std::uint8_t mem_unit,
                                           Sleeper& sleeper, const SlotReadCallback& on_read) {
  SlotListing listing;
  VEXAN_TRY(walk_listing(transport, mem_unit, sleeper, on_read, listing.files, &listing.records));
  return listing;
}

Result<std::optional<Bytes>> find_slot_buffer_by_file_no(Transport& transport,
                                                         std::uint8_t mem_unit,
                                                         std::uint32_t file_no, Sleeper& sleeper) {
  std::optional<Bytes> found;
  constexpr std::string_view kStep = "find_slot_buffer_by_file_no";
  // Stopping at the first match is what makes the answer the lowest slot. Asking for number 0
  // finds nothing, since walk_slots does not hand empty slots to the visitor.
  const SlotVisitor consider = [&](ByteView raw, const RioFile& file) {
    if (file.file_no != file_no) return SlotWalk::Continue;
    found.emplace(raw.begin(), raw.end());
    return SlotWalk::Stop;
  };
  const SlotWalkRange range{.first = kSearchFirst, .last = kSearchLast, .short_reply_step = kStep};
  VEXAN_TRY_ASSIGN(const SlotWalkEnd end,
                   walk_slots(transport, mem_unit, range, sleeper, consider));
  // A match ends the walk with Stopped and a long gap with EmptyRun, so RangeEnd alone means that
  // slots 0 to 2999 were read without finding the number.
  if (end == SlotWalkEnd::RangeEnd) {
    const SlotWalkRange last{.first = kLastSlot, .last = kLastSlot, .short_reply_step = kStep};
    VEXAN_TRY(walk_slots(transport, mem_unit, last, sleeper, consider));
  }
  return found;
}

Result<bool> unit_has_free_slot(Transport& transport, std::uint8_t mem_unit, Sleeper& sleeper) {
  VEXAN_TRY_ASSIGN(const std::optional<RioFile> last,
                   read_slot(transport, mem_unit, kLastSlot, sleeper));
  if (!last) return true;
  // Slot 3000 is already known to be taken, so the loop ends at 2999. A full unit costs 3000 reads
  // in all, while a hole at slot 1500 ends the loop there.
  for (std::uint16_t slot = kListRange.first; slot < kLastSlot; ++slot) {
    VEXAN_TRY_ASSIGN(const std::optional<RioFile> file,
                     read_slot(transport, mem_unit, slot, sleeper));
    if (!file) return true;
  }
  return false;
}

Status check_unit_has_room(Transport& transport, std::uint8_t mem_unit, Sleeper& sleeper) {
  // A failed read is passed on as it is, so it is not mistaken for a full unit.
  VEXAN_TRY_ASSIGN(const bool room, unit_has_free_slot(transport, mem_unit, sleeper));
  if (room) return {};
  device_logger()->error("check_unit_has_room: memUnit={} has no free file slot", mem_unit);
  // The UnitFull mark lets a caller recognise this case without comparing the text.
  return CoreError::refusal(CoreError::Refusal::UnitFull, CoreError::Kind::Other, kUnitFullText);
}

Result<SlotListing> list_slots_after_write(Transport& transport, std::uint8_t mem_unit,
                                           const RioFile& expected, Sleeper& sleeper) {
  SlotListing after;
  bool matched = false;
  const SlotVisitor keep = [&](ByteView raw, const RioFile& file) {
    const bool fits = file.size == expected.size && file.type == expected.type;
    after.files.push_back(file);
    // Only a file that fits can be the one written; the others' bytes are not kept.
    after.records.push_back(fits ? Bytes(raw.begin(), raw.end()) : Bytes{});
    // The walk goes on after a match, because a later slot may hold a greater number or the exact
    // date. The flag only decides whether slot 3000 is read as well.
    matched = matched || fits;
    return SlotWalk::Continue;
  };
  VEXAN_TRY(search_for_written_file(transport, mem_unit, sleeper, keep, [&] { return matched; }));
  return after;
}

Result<std::uint32_t> choose_uploaded_file_no(const SlotListing& after, std::uint8_t mem_unit,
                                              const RioFile& expected) {
  // 0 means that nothing was found yet; this works because walks leave out files numbered 0.
  std::uint32_t best_exact = 0;
  std::uint32_t best_fuzzy = 0;
  for (const RioFile& file : after.files) {
    if (file.size != expected.size || file.type != expected.type) continue;
    if (file.mod_date == expected.mod_date) {
      if (file.file_no > best_exact) best_exact = file.file_no;
    } else if (best_exact == 0 && file.file_no > best_fuzzy) {
      best_fuzzy = file.file_no;
    }
  }

  const auto logger = device_logger();
  if (best_exact != 0) {
    logger->info("find_uploaded_file_no: exact match memUnit={} file_no={}", mem_unit, best_exact);
    return best_exact;
  }
  if (best_fuzzy != 0) {
    logger->warn(
        "find_uploaded_file_no: fuzzy match (size+type only) memUnit={} file_no={} "
        "expected_modDate={} (device may override modDate)",
        mem_unit, best_fuzzy, expected.mod_date);
    return best_fuzzy;
  }
  // The count and the first file show whether the unit looked empty or held files that did not
  // fit. The test for more than 0 keeps front() off an empty vector.
  const std::size_t scanned = after.files.size();
  const std::string first_text =
      scanned > 0 ? fmt::format("first_file: file_no={} size={} type=0x{:x} modDate={}",
                                after.files.front().file_no, after.files.front().size,
                                after.files.front().type, after.files.front().mod_date)
                  : std::string("no files on device");
  logger->error(
      "find_uploaded_file_no: FAILED memUnit={} scanned={} files. expected size={} type=0x{:x} "
      "modDate={}. {}",
      mem_unit, scanned, expected.size, expected.type, expected.mod_date, first_text);
  return CoreError::device(fmt::format(
      "上传后未找到文件：memUnit={} 已扫描 {} 个文件，期望 size={} type=0x{:x} modDate={}。{}",
      mem_unit, scanned, expected.size, expected.type, expected.mod_date, first_text));
}

Result<std::uint32_t> find_uploaded_file_no(Transport& transport, std::uint8_t mem_unit,
                                            const RioFile& expected, Sleeper& sleeper) {
  VEXAN_TRY_ASSIGN(const SlotListing after,
                   list_slots_after_write(transport, mem_unit, expected, sleeper));
  return choose_uploaded_file_no(after, mem_unit, expected);
}

}  // namespace vexan::core
