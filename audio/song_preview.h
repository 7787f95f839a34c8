#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "audio/audio_manager.h"
#include "core/device/transport.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::audio {

// Fetches one whole song from the player under the device lock, releasing the lock before
// it returns. Its error is the command's answer as it stands ("设备未连接", the download's
// error).
using SongFetch =
    std::function<core::Result<core::Bytes>(std::uint32_t file_no, std::uint8_t mem_unit)>;

// The download of a song for the preview: the file's data only, no progress events.
core::Result<core::Bytes> download_song_data(core::Transport& transport, std::uint8_t mem_unit,
                                             std::uint32_t file_no,
                                             core::Sleeper& sleeper = core::real_sleeper());

// "play_song": marks the preview as loading while `fetch` runs, then queues the song for the
// audio thread. The song that plays meanwhile keeps playing; decoding is not waited for.
core::Status play_song(AudioManager& audio, const SongFetch& fetch, std::uint32_t file_no,
                       std::uint8_t mem_unit);

// "pause_audio", "resume_audio", "stop_audio": queue the control and return at once.
core::Status pause_audio(AudioManager& audio);
core::Status resume_audio(AudioManager& audio);
core::Status stop_audio(AudioManager& audio);

// "get_playback_state": the state as the page sees it; never fails.
nlohmann::ordered_json get_playback_state(const AudioManager& audio);

}  // namespace vexan::audio
