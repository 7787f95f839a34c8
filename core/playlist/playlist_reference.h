#pragma once

#include <array>
#include <cstdint>

namespace vexan::core {

// The number by which a playlist entry names a song: its file number on the SD card (unit 1),
// its file number plus 0x4000 on any other unit. The playlist file keeps the low 24 bits.
constexpr std::uint32_t song_rio_num(std::uint32_t song_file_no, std::uint8_t song_mem_unit) {
  return song_mem_unit == 1 ? song_file_no : song_file_no + 0x4000u;
}

// The flag bytes of a new entry: 00 00 01 when the song lies on another unit than the
// playlist, else 00 00 00.
constexpr std::array<std::uint8_t, 3> playlist_entry_flags(std::uint8_t song_mem_unit,
                                                           std::uint8_t playlist_mem_unit) {
  return {0, 0, static_cast<std::uint8_t>(song_mem_unit != playlist_mem_unit ? 1 : 0)};
}

}  // namespace vexan::core
