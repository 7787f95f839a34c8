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
  if (end != SlotWalkEnd::RangeEnd || found()) return {};
  const SlotWalkRange last{.first = kLastSlot, .last = kLastSlot, .short_reply_step = {}};
  VEXAN_TRY(walk_slots(transport, mem_unit, last, sleeper, consider));
  return {};
}

bool same_texts(ByteView a, ByteView b) {
  namespace at = file_record;
  return std::ranges::all_of(
      std::array{at::kName, at::kTitle, at::kArtist, at::kAlbum}, [&](std::size_t offset) {
        return std::ranges::equal(stored_text(a, offset), stored_text(b, offset));
      });
}

}  // namespace

Result<RioMem> get_mem_info(Transport& transport, std::uint8_t mem_unit, Sleeper& sleeper) {
  VEXAN_TRY(send_command(transport, OP_RIO_MEMINFO, mem_unit, 0, sleeper));
  VEXAN_TRY_ASSIGN(const Bytes reply, transport.bulk_in(kBulkInEndpoint, kMemRecordSize));
  return parse_rio_mem(reply);
}

CoreError unit_absent_error(std::uint8_t mem_unit) {
  return CoreError::device(
      fmt::format("内存单元 {} 不存在{}", mem_unit, mem_unit == 1 ? "（SD 卡未插入？）" : ""));
}

Result<RioMem> get_present_mem_info(Transport& transport, std::uint8_t mem_unit, Sleeper& sleeper) {
  VEXAN_TRY_ASSIGN(RioMem mem, get_mem_info(transport, mem_unit, sleeper));
  if (!mem.present()) return unit_absent_error(mem_unit);
  return mem;
}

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
        files.push_back(file);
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
  const SlotVisitor consider = [&](ByteView raw, const RioFile& file) {
    if (file.file_no != file_no) return SlotWalk::Continue;
    found.emplace(raw.begin(), raw.end());
    return SlotWalk::Stop;
  };
  const SlotWalkRange range{.first = kSearchFirst, .last = kSearchLast, .short_reply_step = kStep};
  VEXAN_TRY_ASSIGN(const SlotWalkEnd end,
                   walk_slots(transport, mem_unit, range, sleeper, consider));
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
  for (std::uint16_t slot = kListRange.first; slot < kLastSlot; ++slot) {
    VEXAN_TRY_ASSIGN(const std::optional<RioFile> file,
                     read_slot(transport, mem_unit, slot, sleeper));
    if (!file) return true;
  }
  return false;
}

Status check_unit_has_room(Transport& transport, std::uint8_t mem_unit, Sleeper& sleeper) {
  VEXAN_TRY_ASSIGN(const bool room, unit_has_free_slot(transport, mem_unit, sleeper));
  if (room) return {};
  device_logger()->error("check_unit_has_room: memUnit={} has no free file slot", mem_unit);
  return CoreError::refusal(CoreError::Refusal::UnitFull, CoreError::Kind::Other, kUnitFullText);
}

Result<std::uint32_t> find_uploaded_file_no(Transport& transport, std::uint8_t mem_unit,
                                            const RioFile& expected, Sleeper& sleeper) {
  std::uint32_t best_exact = 0;
  std::uint32_t best_fuzzy = 0;
  std::uint32_t scanned = 0;
  std::optional<RioFile> first_file;
  const SlotVisitor consider = [&](ByteView, const RioFile& file) {
    ++scanned;
    if (!first_file) first_file = file;
    if (file.size != expected.size || file.type != expected.type) return SlotWalk::Continue;
    if (file.mod_date == expected.mod_date) {
      if (file.file_no > best_exact) best_exact = file.file_no;
    } else if (best_exact == 0 && file.file_no > best_fuzzy) {
      best_fuzzy = file.file_no;
    }
    return SlotWalk::Continue;
  };
  VEXAN_TRY(search_for_written_file(transport, mem_unit, sleeper, consider,
                                    [&] { return best_exact != 0 || best_fuzzy != 0; }));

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
  const std::string first_text =
      first_file ? fmt::format("first_file: file_no={} size={} type=0x{:x} modDate={}",
                               first_file->file_no, first_file->size, first_file->type,
                               first_file->mod_date)
                 : std::string("no files on device");
  logger->error(
      "find_uploaded_file_no: FAILED memUnit={} scanned={} files. expected size={} type=0x{:x} "
      "modDate={}. {}",
      mem_unit, scanned, expected.size, expected.type, expected.mod_date, first_text);
  return CoreError::device(fmt::format(
      "上传后未找到文件：memUnit={} 已扫描 {} 个文件，期望 size={} type=0x{:x} modDate={}。{}",
      mem_unit, scanned, expected.size, expected.type, expected.mod_date, first_text));
}

Result<std::optional<std::uint32_t>> identify_stored_copy(Transport& transport,
                                                          std::uint8_t mem_unit,
                                                          ByteView sent_record,
                                                          std::uint32_t other_than,
                                                          Sleeper& sleeper) {
  if (sent_record.size() < kFileRecordSize) {
    return CoreError::device(fmt::format("identify_stored_copy: record holds {} bytes, need {}",
                                         sent_record.size(), kFileRecordSize));
  }
  VEXAN_TRY_ASSIGN(const RioFile sent, parse_rio_file(sent_record));
  std::vector<std::uint32_t> fitting;
  std::vector<std::uint32_t> dated;
  const SlotVisitor consider = [&](ByteView raw, const RioFile& file) {
    if (file.file_no == other_than || file.size != sent.size || file.type != sent.type ||
        !same_texts(raw, sent_record)) {
      return SlotWalk::Continue;
    }
    fitting.push_back(file.file_no);
    if (file.mod_date == sent.mod_date) dated.push_back(file.file_no);
    return SlotWalk::Continue;
  };
  VEXAN_TRY(search_for_written_file(transport, mem_unit, sleeper, consider,
                                    [&] { return !fitting.empty(); }));
  const auto logger = device_logger();
  if (dated.size() == 1 || fitting.size() == 1) {
    const std::uint32_t file_no = dated.size() == 1 ? dated.front() : fitting.front();
    logger->info("identify_stored_copy: memUnit={} file_no={} ({} by its date)", mem_unit, file_no,
                 dated.size() == 1 ? "told apart" : "alone, not");
    return std::optional<std::uint32_t>{file_no};
  }
  logger->warn(
      "identify_stored_copy: memUnit={} size={} name={}: {} files fit the record, {} by its date; "
      "none identified",
      mem_unit, sent.size, sent.name, fitting.size(), dated.size());
  return std::optional<std::uint32_t>{};
}

}  // namespace vexan::core
