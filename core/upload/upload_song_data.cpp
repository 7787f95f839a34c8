#include "core/upload/upload_song_data.h"

#include <string>

#include "core/id3/upload_record.h"
#include "core/mp3/holds_mpeg_audio.h"
#include "core/upload/upload_new_file.h"

namespace vexan::core {
namespace {

// The record a song's data is stored under, and the audio bytes (the data after the tag).
struct SongToStore {
  RioFile file;
  ByteView audio;
};

// Only MPEG audio becomes a song: a file of another kind named .mp3 would be stored as one and
// never play.
Result<SongToStore> song_to_store(ByteView data, std::string_view name,
                                  const UploadTextOptions& options, const Clock& clock,
                                  spdlog::logger* step_log) {
  if (!holds_mpeg_audio(data)) {
    if (step_log != nullptr) step_log->error("upload_mp3: no MPEG audio frame in the data");
    return CoreError::refusal(CoreError::Refusal::NotMpeg, CoreError::Kind::Other,
                              std::string(kNotMpegText));
  }
  PreparedUpload prepared = prepare_upload_record(data, name, options, clock);
  const ByteView audio = data.subspan(static_cast<std::size_t>(prepared.id3v2_size));
  if (step_log != nullptr) {
    step_log->info("upload_mp3: header built id3v2_size={} audio_size={} title={} mod_date={}",
                   prepared.id3v2_size, audio.size(), prepared.file.title, prepared.file.mod_date);
  }
  return SongToStore{std::move(prepared.file), audio};
}

}  // namespace

Result<StoredFile> upload_song_data(const HeldPlayer& player, std::uint8_t mem_unit, ByteView data,
                                    std::string_view name, const UploadTextOptions& options,
                                    NewFileOptions file, Sleeper& sleeper, const Clock& clock,
                                    spdlog::logger* step_log) {
  // An empty file holds no song; the player would keep an empty file as one.
  if (data.empty()) return CoreError::other("文件数据为空");
  VEXAN_TRY_ASSIGN(const SongToStore song, song_to_store(data, name, options, clock, step_log));
  if (step_log != nullptr) {
    file.checks_passed = [step_log] {
      step_log->info("upload_mp3: precheck passed, starting USB upload");
    };
  }
  return upload_new_file(player, mem_unit, song.audio, song.file, file, sleeper);
}

}  // namespace vexan::core
