#include "core/upload/upload_mp3_bytes.h"

#include "core/id3/upload_record.h"
#include "core/upload/precheck_space.h"
#include "core/upload/upload_new_file.h"

namespace vexan::core {
namespace {

Result<std::uint32_t> store(Transport& transport, std::uint8_t mem_unit, std::string_view name,
                            ByteView data, Sleeper& sleeper, const Clock& clock) {
  const PreparedUpload prepared = prepare_upload_record(data, name, UploadTextOptions{}, clock);
  const ByteView audio = data.subspan(static_cast<std::size_t>(prepared.id3v2_size));
  VEXAN_TRY(precheck_space(transport, mem_unit, audio.size(), sleeper));
  return upload_new_file(transport, mem_unit, audio, prepared.file, {}, sleeper);
}

}  // namespace

Result<std::uint32_t> upload_mp3_bytes(Transport& transport, std::uint8_t mem_unit,
                                       std::string_view name, ByteView data, Sleeper& sleeper,
                                       const Clock& clock) {
  if (data.empty()) return CoreError::other("文件数据为空");
  Result<std::uint32_t> stored = store(transport, mem_unit, name, data, sleeper, clock);
  if (!stored) return CoreError::other(stored.error().display());
  return stored;
}

}  // namespace vexan::core
