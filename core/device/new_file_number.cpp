/*
 * Works out which number the player gave to a file just written. find_stored_file reads the slots
 * once, picks the likeliest number from that listing, then asks identify_new_file whether the same
 * listing proves one number. The proof rests on a walk made before the write, if that still holds,
 * or else on the texts and date of the record sent. The likeliest choice comes first because its
 * error ends the search when no file has the right size and type.
 */
#include "core/device/new_file_number.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "core/device/device_log.h"
#include "core/device/slots.h"
#include "core/protocol/device_string.h"

namespace vexan::core {
namespace {

// Compares the bytes as stored, not decoded text, and the first differing field settles it.
bool same_texts(ByteView a, ByteView b) {
  namespace at = file_record;
  return std::ranges::all_of(
      std::array{at::kName, at::kTitle, at::kArtist, at::kAlbum}, [&](std::size_t offset) {
        return std::ranges::equal(stored_text(a, offset), stored_text(b, offset));
      });
}

// Whether every file of the walk from before is among `after`, unchanged: then nothing but the
// write came between the two, and a number the walk did not hold is a number the write gave.
bool walk_still_holds(const UnitFiles& walk, const SlotListing& after) {
  // Without a walk from before there is nothing to hold, so the caller falls back to comparing
  // texts.
  if (!walk) return false;
  std::unordered_map<std::uint32_t, const RioFile*> now;
  for (const RioFile& file : after.files) now.emplace(file.file_no, &file);
  // Files are looked up by number, not by position. One that is gone or changed voids the whole
  // walk; a walk of an empty unit holds, since all_of is true for no files.
  return std::ranges::all_of(*walk, [&](const RioFile& file) {
    const auto found = now.find(file.file_no);
    return found != now.end() && *found->second == file;
  });
}

}  // namespace

std::optional<std::uint32_t> identify_new_file(const SlotListing& after, ByteView sent_record,
                                               const FilesBefore& before) {
  const Result<RioFile> parsed = parse_rio_file(sent_record);
  if (!parsed) return std::nullopt;
  const RioFile& sent = *parsed;
  const auto fits = [&](const RioFile& file) {
    return file.size == sent.size && file.type == sent.type;
  };
  const bool walk_holds = walk_still_holds(before.walk, after);
  // The numbers in `older` are ruled out even when the walk is void.
  std::unordered_set<std::uint32_t> held_before(before.older.begin(), before.older.end());
  if (walk_holds) {
    for (const RioFile& file : *before.walk) held_before.insert(file.file_no);
  }

  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < after.files.size(); ++i) {
    if (!held_before.contains(after.files[i].file_no)) candidates.push_back(i);
  }
  // With 3 and 5 held before and 3, 5 and 8 found now, 8 is the only candidate and needs no text
  // comparison.
  if (walk_holds && candidates.size() == 1 && fits(after.files[candidates.front()])) {
    return after.files[candidates.front()].file_no;
  }
  std::vector<std::uint32_t> fitting;
  std::vector<std::uint32_t> dated;
  for (const std::size_t i : candidates) {
    const RioFile& file = after.files[i];
    // list_slots_after_write leaves the bytes empty for files that do not fit, and an empty record
    // can prove nothing.
    const ByteView raw = i < after.records.size() ? ByteView(after.records[i]) : ByteView{};
    if (!fits(file) || raw.empty() || !same_texts(raw, sent_record)) continue;
    fitting.push_back(file.file_no);
    if (file.mod_date == sent.mod_date) dated.push_back(file.file_no);
  }
  // Of two files with equal texts, the one dated as sent wins. If both carry that date, `fitting`
  // holds two as well and the answer is none.
  if (dated.size() == 1) return dated.front();
  if (fitting.size() == 1) return fitting.front();
  return std::nullopt;
}

Result<StoredFile> find_stored_file(Transport& transport, std::uint8_t mem_unit,
                                    ByteView sent_record, const FilesBefore& before,
                                    Sleeper& sleeper) {
  // Checked before any request goes out, so a short record costs no walk and the error names this
  // function.
  if (sent_record.size() < kFileRecordSize) {
    return CoreError::device(fmt::format("find_stored_file: record holds {} bytes, need {}",
                                         sent_record.size(), kFileRecordSize));
  }
  VEXAN_TRY_ASSIGN(const RioFile sent, parse_rio_file(sent_record));
  VEXAN_TRY_ASSIGN(const SlotListing after,
                   list_slots_after_write(transport, mem_unit, sent, sleeper));
  VEXAN_TRY_ASSIGN(const std::uint32_t likeliest, choose_uploaded_file_no(after, mem_unit, sent));
  const auto logger = device_logger();
  if (const auto identified = identify_new_file(after, sent_record, before)) {
    logger->info("find_stored_file: memUnit={} file_no={} told apart from every other file",
                 mem_unit, *identified);
    return StoredFile{.file_no = *identified, .identified = true};
  }
  logger->warn(
      "find_stored_file: memUnit={} name={}: the new file is not told apart from the others of "
      "its size and type; file_no={} is only the likeliest",
      mem_unit, sent.name, likeliest);
  return StoredFile{.file_no = likeliest, .identified = false};
}

}  // namespace vexan::core
