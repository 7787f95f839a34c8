#pragma once

#include <cstdint>
#include <string>

namespace vexan::desktop {

// One file of the player as the page sees it.
struct SongEntry {
  std::uint32_t file_no = 0;
  std::uint32_t size = 0;
  std::uint32_t time = 0;
  std::string name;
  std::string title;
  std::string artist;
  std::string album;
  // The stored bit-rate word (kbps << 7) in the slot listings; kbps in playlist listings.
  std::uint32_t bit_rate = 0;
  std::uint8_t mem_unit = 0;

  friend bool operator==(const SongEntry&, const SongEntry&) = default;
};

// The entry of a record that names the file's texts and numbers as SongEntry does (a file
// record, a playlist's song), listed from `mem_unit`.
template <class Record>
SongEntry song_entry_of(const Record& record, std::uint8_t mem_unit) {
  return SongEntry{
      .file_no = record.file_no,
      .size = record.size,
      .time = record.time,
      .name = record.name,
      .title = record.title,
      .artist = record.artist,
      .album = record.album,
      .bit_rate = record.bit_rate,
      .mem_unit = mem_unit,
  };
}

}  // namespace vexan::desktop
