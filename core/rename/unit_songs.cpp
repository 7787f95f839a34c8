/*
 * Turns a unit's file records into input for the title rules: the listing is filtered down to
 * songs, and each one keeps its number, its unit and a title that falls back on the file name.
 */
#include "core/rename/unit_songs.h"

#include "core/device/slots.h"

namespace vexan::core::rename {

std::string file_name_stem(const std::string& name) {
  const auto separator = name.find_last_of("\\/");
  const std::string last = separator == std::string::npos ? name : name.substr(separator + 1);
  // Sought only once the folder is gone, so a dot in a folder name cannot cut the stem: "a.b/song"
  // gives "song".
  const auto dot = last.rfind('.');
  return dot == std::string::npos ? last : last.substr(0, dot);
}

std::string display_title(const RioFile& record) {
  return record.title.empty() ? file_name_stem(record.name) : record.title;
}

std::optional<titles::RenameItemInput> mp3_title_stems(const RioFile& record,
                                                       std::uint8_t mem_unit) {
  if (record.type != kFileTypeMpg3) return std::nullopt;
  return titles::RenameItemInput{record.file_no, mem_unit, display_title(record)};
}

Result<std::vector<titles::RenameItemInput>> collect_mem_unit_songs(Transport& transport,
                                                                    std::uint8_t mem_unit,
                                                                    Sleeper& sleeper) {
  VEXAN_TRY_ASSIGN(const std::vector<RioFile> records, list_files(transport, mem_unit, sleeper));
  std::vector<titles::RenameItemInput> items;
  for (const RioFile& record : records) {
    // A skipped record leaves no gap, so an item's position differs from its record's; file_no
    // identifies the song.
    if (auto item = mp3_title_stems(record, mem_unit)) items.push_back(std::move(*item));
  }
  return items;
}

}  // namespace vexan::core::rename
