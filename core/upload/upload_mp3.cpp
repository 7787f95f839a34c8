/*
 * Uploads MP3 files from disk, singly or as a batch. A single upload reads the whole file into
 * memory, hands the bytes to the shared song upload and logs the start, the read and the end. The
 * batch runs that path once per file and turns each result into an item, so errors end up as text
 * there.
 */
#include "core/upload/upload_mp3.h"

#include <utility>

#include <fmt/format.h>

#include "core/log.h"
#include "core/upload/local_file.h"
#include "core/upload/upload_song_data.h"

namespace vexan::core {

Result<StoredFile> upload_mp3(const HeldPlayer& player, std::uint8_t mem_unit,
                              const std::filesystem::path& path, const UploadTextOptions& options,
                              const ProgressCallback& progress, Sleeper& sleeper,
                              const Clock& clock) {
  const auto logger = log::get("vexan_core::api::upload");
  const std::string name = upload_file_name(path);
  logger->info("upload_mp3: start mem_unit={} path={} name={}", mem_unit, path_display(path), name);

  Result<FileBytes> data = read_local_file(path);
  if (!data) {
    const std::string reason = data.error().text();
    logger->error("upload_mp3: read file failed: {}", reason);
    // A failed read returns here, before the player is used, and comes back as kind Other whatever
    // kind the read gave.
    return CoreError::other(fmt::format("读取文件失败: {}", reason));
  }
  logger->info("upload_mp3: file read {} bytes, building header", data->size());

  // The logger goes along so that the inner steps log under the same name. On failure the macro
  // returns the error, so the success line below is written only for a stored song.
  VEXAN_TRY_ASSIGN(
      const StoredFile stored,
      upload_song_data(player, mem_unit, data->view(), name, options,
                       NewFileOptions{.progress = progress}, sleeper, clock, logger.get()));
  logger->info("upload_mp3: success file_no={} name={}", stored.file_no, name);
  return stored;
}

std::vector<BatchUploadItem> upload_mp3_batch(const HeldPlayer& player, std::uint8_t mem_unit,
                                              std::span<const std::filesystem::path> paths,
                                              const UploadTextOptions& options,
                                              const ProgressCallback& progress, Sleeper& sleeper,
                                              const Clock& clock) {
  std::vector<BatchUploadItem> items;
  items.reserve(paths.size());
  for (const std::filesystem::path& path : paths) {
    // Each file passes all checks anew, so one that is too large fails alone and a smaller one
    // after it can still be stored.
    Result<StoredFile> uploaded =
        upload_mp3(player, mem_unit, path, options, progress, sleeper, clock);
    if (uploaded) {
      items.push_back({.path = path, .success = true, .file_no = uploaded->file_no, .error = {}});
    } else {
      items.push_back({.path = path,
                       .success = false,
                       .file_no = -1,
                       .error = std::move(uploaded).error().display()});
    }
  }
  return items;
}

}  // namespace vexan::core
