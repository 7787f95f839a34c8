#include "core/upload/upload_mp3.h"

#include <utility>

#include <fmt/format.h>

#include "core/log.h"
#include "core/upload/local_file.h"
#include "core/upload/upload_song_data.h"

namespace vexan::core {

Result<std::uint32_t> upload_mp3(Transport& transport, std::uint8_t mem_unit,
                                 const std::filesystem::path& path,
                                 const UploadTextOptions& options, const ProgressCallback& progress,
                                 Sleeper& sleeper, const Clock& clock) {
  const auto logger = log::get("vexan_core::api::upload");
  const std::string name = upload_file_name(path);
  logger->info("upload_mp3: start mem_unit={} path={} name={}", mem_unit, path_display(path), name);

  Result<FileBytes> data = read_local_file(path);
  if (!data) {
    const std::string reason = data.error().text();
    logger->error("upload_mp3: read file failed: {}", reason);
    return CoreError::other(fmt::format("读取文件失败: {}", reason));
  }
  logger->info("upload_mp3: file read {} bytes, building header", data->size());
  // An empty file holds no song; the player would keep an empty file as one.
  if (data->empty()) return CoreError::other("文件数据为空");

  VEXAN_TRY_ASSIGN(const std::uint32_t file_no,
                   upload_song_data(transport, mem_unit, data->view(), name, options, progress,
                                    sleeper, clock, logger.get()));
  logger->info("upload_mp3: success file_no={} name={}", file_no, name);
  return file_no;
}

std::vector<BatchUploadItem> upload_mp3_batch(Transport& transport, std::uint8_t mem_unit,
                                              std::span<const std::filesystem::path> paths,
                                              const UploadTextOptions& options,
                                              const ProgressCallback& progress, Sleeper& sleeper,
                                              const Clock& clock) {
  std::vector<BatchUploadItem> items;
  items.reserve(paths.size());
  for (const std::filesystem::path& path : paths) {
    Result<std::uint32_t> uploaded =
        upload_mp3(transport, mem_unit, path, options, progress, sleeper, clock);
    if (uploaded) {
      items.push_back({.path = path, .success = true, .file_no = *uploaded, .error = {}});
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
