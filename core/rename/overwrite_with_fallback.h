#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/device/download.h"
#include "core/device/transport.h"
#include "core/protocol/file_record.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core::rename {

// How a rewrite that stood ended.
struct Rewritten {
  // The song's number after a fallback; none when it kept its own.
  std::optional<std::uint32_t> new_file_no;
  // Why some playlist still names the old number after a fallback; empty when none does.
  std::string playlist_error;
};

// The text a result line carries for a rewrite that stood: empty, or why playlists still name
// the song's old number.
std::string playlist_note(const Rewritten& rewritten);

// Stores `entry` as the record of song `file_no`, keeping its data: rewrites it in place, reads
// the record back and checks it; when the overwrite failed or the player kept the old title
// (some SD card firmware does), stores the song again as a new file and only then deletes the
// old one. The old file is never deleted unless the new copy was stored and found under a
// number of its own. After a fallback every playlist that named the old number is made to
// name the new one; a failure there does not undo the rewrite and comes back in the result.
Result<Rewritten> overwrite_with_fallback(Transport& transport, std::uint8_t mem_unit,
                                          std::uint32_t file_no, DownloadedFile song, RioFile entry,
                                          Sleeper& sleeper = real_sleeper(),
                                          const Clock& clock = system_clock());

// Whether the player now holds `expected_title` for the file and has bit 0 of its flags clear.
Result<bool> verify_title_updated(Transport& transport, std::uint8_t mem_unit,
                                  std::uint32_t file_no, const std::string& expected_title,
                                  Sleeper& sleeper = real_sleeper());

}  // namespace vexan::core::rename
