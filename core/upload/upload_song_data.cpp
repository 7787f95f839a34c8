#include "core/upload/upload_song_data.h"

#include "core/id3/upload_record.h"
#include "core/upload/precheck_space.h"
#include "core/upload/upload_new_file.h"

namespace vexan::core {

Result<std::uint32_t> upload_song_data(Transport& transport, std::uint8_t mem_unit, ByteView data,
                                       std::string_view name, const UploadTextOptions& options,
                                       const ProgressCallback& progress, Sleeper& sleeper,
                                       const Clock& clock, spdlog::logger* step_log) {
  const PreparedUpload prepared = prepare_upload_record(data, name, options, clock);
  const ByteView audio = data.subspan(static_cast<std::size_t>(prepared.id3v2_size));
  if (step_log != nullptr) {
    step_log->info("upload_mp3: header built id3v2_size={} audio_size={} title={} mod_date={}",
                   prepared.id3v2_size, audio.size(), prepared.file.title, prepared.file.mod_date);
  }

  VEXAN_TRY(precheck_space(transport, mem_unit, audio.size(), sleeper));
  if (step_log != nullptr) step_log->info("upload_mp3: precheck passed, starting USB upload");

  return upload_new_file(transport, mem_unit, audio, prepared.file, progress, sleeper);
}

}  // namespace vexan::core
