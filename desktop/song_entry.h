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

}  // namespace vexan::desktop
