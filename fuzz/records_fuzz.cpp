// The player's file and memory records: parse, build from what was parsed, patch in place.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/protocol/device_string.h"
#include "core/protocol/file_record.h"
#include "core/protocol/mem_record.h"
#include "fuzz/fuzz_check.h"

using namespace vexan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const core::ByteView bytes(data, size);

  if (const auto mem = core::parse_rio_mem(bytes)) {
    fuzz::check_utf8(mem->name_64, "memory record name is UTF-8");
    fuzz::check_utf8(mem->name_192, "memory record second name is UTF-8");
    fuzz::check_utf8(core::format_mem_summary(*mem), "memory summary is UTF-8");
  }

  const auto file = core::parse_rio_file(bytes);
  fuzz::check(file.ok() == (size >= core::kFileRecordSize), "only short records fail");
  if (!file) return 0;
  for (const auto* text : {&file->name, &file->title, &file->artist, &file->album}) {
    fuzz::check_utf8(*text, "record texts are UTF-8");
  }

  // A record built from the fields reads back with the same numbers and texts that fit.
  const core::Bytes built = core::build_file_record(*file);
  fuzz::check(built.size() == core::kFileRecordSize, "a built record has the record size");
  const auto rebuilt = core::parse_rio_file(built);
  fuzz::check(rebuilt.ok(), "a built record parses");
  fuzz::check(rebuilt->file_no == file->file_no && rebuilt->size == file->size &&
                  rebuilt->time == file->time && rebuilt->type == file->type &&
                  rebuilt->bit_rate == file->bit_rate,
              "a built record keeps the numbers");
  // Plain ASCII texts that fit their slot come back byte for byte. (Other texts may not: the
  // reader takes text whose characters all fit a byte for the UTF-8 form of GBK bytes.)
  const auto ascii_kept = [](const std::string& before, const std::string& after) {
    const bool plain = before.size() <= core::kTextSlotSize &&
                       std::all_of(before.begin(), before.end(), [](char c) {
                         return c > 0 && static_cast<unsigned char>(c) < 0x80;
                       });
    return !plain || before == after;
  };
  fuzz::check(ascii_kept(file->name, rebuilt->name) && ascii_kept(file->title, rebuilt->title) &&
                  ascii_kept(file->artist, rebuilt->artist) &&
                  ascii_kept(file->album, rebuilt->album),
              "ASCII texts are kept");

  // Patching the player's own bytes with every field keeps their length and the numbers.
  std::vector<std::uint8_t> record(data, data + size);
  core::patch_file_record(record, core::patch_of_file(*file));
  fuzz::check(record.size() == size, "patching keeps the length");
  const auto patched = core::parse_rio_file(record);
  fuzz::check(patched.ok() && patched->file_no == file->file_no && patched->size == file->size,
              "a patched record keeps the numbers");
  (void)core::playlist_song_from_file(*file);
  return 0;
}
