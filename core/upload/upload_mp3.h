#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/device/held_player.h"
#include "core/device/new_file_number.h"
#include "core/device/progress.h"
#include "core/id3/upload_text_options.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// Uploads one local MP3 file to the unit and answers the new song's file number (and whether it
// was told apart from every other file, which a caller that refers to it needs). The file
// is read whole; its ID3v2 tag gives the record's texts and is not sent. An empty file is
// refused before anything is sent, and nothing is written to the player before the unit is
// known to have a free file slot and the free-space check has
// passed. `progress` is called after every block the player acknowledged, with this file's audio
// bytes sent so far and their total.
Result<StoredFile> upload_mp3(const HeldPlayer& player, std::uint8_t mem_unit,
                              const std::filesystem::path& path, const UploadTextOptions& options,
                              const ProgressCallback& progress = {},
                              Sleeper& sleeper = real_sleeper(),
                              const Clock& clock = system_clock());

// One file's outcome in a batch.
struct BatchUploadItem {
  std::filesystem::path path;  // as it was given
  bool success = false;
  std::int64_t file_no = -1;  // the new number, -1 when the upload failed
  std::string error;          // empty on success, else the failure's display text

  friend bool operator==(const BatchUploadItem&, const BatchUploadItem&) = default;
};

// Uploads the files one after the other, as upload_mp3 does, and answers one item per path
// in their order; a failed file does not stop the rest.
std::vector<BatchUploadItem> upload_mp3_batch(const HeldPlayer& player, std::uint8_t mem_unit,
                                              std::span<const std::filesystem::path> paths,
                                              const UploadTextOptions& options,
                                              const ProgressCallback& progress = {},
                                              Sleeper& sleeper = real_sleeper(),
                                              const Clock& clock = system_clock());

}  // namespace vexan::core
