#include "core/upload/upload_mp3_bytes.h"

#include "core/upload/upload_song_data.h"

namespace vexan::core {

Result<std::uint32_t> upload_mp3_bytes(Transport& transport, std::uint8_t mem_unit,
                                       std::string_view name, ByteView data, Sleeper& sleeper,
                                       const Clock& clock) {
  if (data.empty()) return CoreError::other("文件数据为空");
  // A share's files carry their own titles: none of the page's title options apply.
  Result<std::uint32_t> stored =
      upload_song_data(transport, mem_unit, data, name, UploadTextOptions{}, {}, sleeper, clock);
  if (!stored) return CoreError::other(stored.error().display());
  return stored;
}

}  // namespace vexan::core
