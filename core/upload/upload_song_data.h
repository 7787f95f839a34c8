#pragma once

#include <cstdint>
#include <string_view>

#include <spdlog/logger.h>

#include "core/device/progress.h"
#include "core/device/transport.h"
#include "core/id3/upload_text_options.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// The refusal of data that holds no MPEG audio, before anything is written.
inline constexpr std::string_view kNotMpegText = "不是 MP3 文件：其中没有 MPEG 音频帧";

// Every song upload once its bytes are in memory: data that holds no MPEG audio is refused
// (kNotMpegText); then the record from the data's tag, `name` and
// `options`, then upload_new_file with the audio bytes (the data after the tag, which never
// reaches the player): the room and free-space checks, the block upload, the search for the new
// number. Nothing is written before the checks have passed. With `step_log`, the record and the
// check are logged under upload_mp3's lines; without it the call logs nothing of its own.
Result<std::uint32_t> upload_song_data(Transport& transport, std::uint8_t mem_unit, ByteView data,
                                       std::string_view name, const UploadTextOptions& options,
                                       const ProgressCallback& progress, Sleeper& sleeper,
                                       const Clock& clock, spdlog::logger* step_log = nullptr);

// The same up to the number: the song is written and the 2048 bytes sent as its record are
// answered, for a caller that tells the new copy apart from an older one itself
// (rename::replace_with_new_copy).
Result<Bytes> write_song_data(Transport& transport, std::uint8_t mem_unit, ByteView data,
                              std::string_view name, const UploadTextOptions& options,
                              const ProgressCallback& progress, Sleeper& sleeper,
                              const Clock& clock, spdlog::logger* step_log = nullptr);

}  // namespace vexan::core
