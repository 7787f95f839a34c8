#pragma once

// Test support: playlists and songs seeded on the simulated player.

#include <cstdint>
#include <string>
#include <vector>

#include "core/protocol/fidl.h"
#include "testing/sim_player.h"

namespace vexan::core::playlist_testing {

// A song with a chosen file number on a unit.
inline std::uint32_t add_song(vexan::testing::SimPlayer& player, std::uint8_t unit,
                              std::uint32_t file_no, std::string title = "song",
                              std::uint32_t type = kFileTypeMpg3) {
  vexan::testing::SimFileInfo info;
  info.file_no = file_no;
  info.name = "D:\\" + title + ".mp3";
  info.title = std::move(title);
  info.type = type;
  return player.add_file(unit, info, Bytes(100, 0x55));
}

inline std::uint32_t add_playlist(vexan::testing::SimPlayer& player, std::uint8_t unit,
                                  const std::vector<FidlEntry>& entries) {
  return player.add_playlist(unit, "Mix", serialize_fidl(entries));
}

inline FidlEntry entry(std::uint32_t rio_num, std::uint8_t third_flag = 0) {
  return FidlEntry{.rio_num = rio_num, .sflags = {0, 0, third_flag}};
}

}  // namespace vexan::core::playlist_testing
