#pragma once

#include <cstdint>
#include <string_view>

#include <spdlog/logger.h>

#include "core/device/held_player.h"
#include "core/id3/upload_text_options.h"
#include "core/result.h"
#include "core/time.h"
#include "core/upload/upload_new_file.h"

namespace vexan::core {

// The refusal of data that holds no MPEG audio, before anything is written.
inline constexpr std::string_view kNotMpegText = "不是 MP3 文件：其中没有 MPEG 音频帧";

// Every song upload once its bytes are in memory: empty data is refused with Other
// "文件数据为空", data that holds no MPEG audio with kNotMpegText; then the record from the data's
// tag, `name` and `options`, then write_new_file with the audio bytes (the data after the tag,
// which never reaches the player): the room and free-space checks, the block upload, the search for
// the new number. Nothing is written before the checks have passed. With `step_log`, the record and
// the check are logged under upload_mp3's lines; without it the call logs nothing of its own.
Result<StoredFile> upload_song_data(const HeldPlayer& player, std::uint8_t mem_unit, ByteView data,
                                    std::string_view name, const UploadTextOptions& options,
                                    NewFileOptions file, Sleeper& sleeper, const Clock& clock,
                                    spdlog::logger* step_log = nullptr);

}  // namespace vexan::core
