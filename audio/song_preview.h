#pragma once

#include <cstdint>
#include <functional>

#include "audio/audio_manager.h"
#include "core/device/held_player.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::audio {

// Fetches one whole song from the player under the device lock, releasing the lock before
// it returns. Its error is the command's answer as it stands ("设备未连接", the download's
// error).
using SongFetch =
    std::function<core::Result<core::Bytes>(std::uint32_t file_no, std::uint8_t mem_unit)>;

// The download of a song for the preview: the file's data only, no progress events.
core::Result<core::Bytes> download_song_data(const core::HeldPlayer& player, std::uint8_t mem_unit,
                                             std::uint32_t file_no,
                                             core::Sleeper& sleeper = core::real_sleeper());

// Plays a song of the player as a preview: marks the preview as loading while `fetch` runs,
// then queues the song for the audio thread. The song that plays meanwhile keeps playing;
// decoding is not waited for.
core::Status play_song(AudioManager& audio, const SongFetch& fetch, std::uint32_t file_no,
                       std::uint8_t mem_unit);

}  // namespace vexan::audio
