#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/device/download.h"
#include "core/device/transport.h"
#include "core/protocol/file_record.h"
#include "core/rename/playlists_follow.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core::rename {

// The texts a rewrite stores afresh from the entry. The others keep the bytes the player holds,
// byte for byte, so that whatever the reading made of them never goes back in their place.
struct FreshTexts {
  bool name = false;
  bool title = false;
  bool artist = false;
  bool album = false;
};

// Stores `entry` as the record of song `file_no`, keeping its data: rewrites it in place, reads
// the record back and checks it; when the overwrite failed or the player kept the old title
// (some SD card firmware does), stores the song again as a new file, which then takes the old
// number's place (replace_with_new_copy: playlists follow it, the old number goes last).
Result<Rewritten> overwrite_with_fallback(Transport& transport, std::uint8_t mem_unit,
                                          std::uint32_t file_no, DownloadedFile song, RioFile entry,
                                          const FreshTexts& fresh,
                                          Sleeper& sleeper = real_sleeper(),
                                          const Clock& clock = system_clock());

// Whether the player now holds `expected_title` for the file and has bit 0 of its flags clear.
Result<bool> verify_title_updated(Transport& transport, std::uint8_t mem_unit,
                                  std::uint32_t file_no, const std::string& expected_title,
                                  Sleeper& sleeper = real_sleeper());

}  // namespace vexan::core::rename
