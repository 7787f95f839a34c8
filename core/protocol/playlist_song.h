#pragma once

#include <cstdint>
#include <string>

namespace vexan::core {

// One resolved entry of a device playlist: the song file's texts and numbers, where the entry
// stands in the playlist file and which memory unit the song was found on.
struct PlaylistSong {
  std::string name;
  std::string title;
  std::string artist;
  std::string album;
  std::uint32_t file_no = 0;
  std::uint32_t size = 0;
  std::uint32_t time = 0;
  // kbit/s: the file record's word shifted right by 7 (the song listing keeps the raw word).
  std::uint32_t bit_rate = 0;
  std::uint32_t word_36 = 0;
  // 0-based position in the playlist file; unresolved entries count too.
  std::uint64_t entry_index = 0;
  std::uint8_t mem_unit = 0;

  friend bool operator==(const PlaylistSong&, const PlaylistSong&) = default;
};

}  // namespace vexan::core
