#include "core/upload/upload_mp3_bytes.h"

#include "core/upload/upload_song_data.h"

namespace vexan::core {

namespace {

// An empty body holds no song; the player would keep an empty file as one.
Status refuse_empty(ByteView data) {
  if (data.empty()) return CoreError::other("文件数据为空");
  return {};
}

}  // namespace

// A share's files carry their own titles: none of the page's title options apply.

Result<std::uint32_t> upload_mp3_bytes(Transport& transport, std::uint8_t mem_unit,
                                       std::string_view name, ByteView data, Sleeper& sleeper,
                                       const Clock& clock) {
  VEXAN_TRY(refuse_empty(data));
  return upload_song_data(transport, mem_unit, data, name, UploadTextOptions{}, {}, sleeper, clock);
}

Result<Bytes> write_mp3_bytes(Transport& transport, std::uint8_t mem_unit, std::string_view name,
                              ByteView data, Sleeper& sleeper, const Clock& clock) {
  VEXAN_TRY(refuse_empty(data));
  return write_song_data(transport, mem_unit, data, name, UploadTextOptions{}, {}, sleeper, clock);
}

}  // namespace vexan::core
