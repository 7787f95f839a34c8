/*
 * Fetches a song as bytes, with a loading flag raised for that time, and hands the bytes to the
 * audio manager. A failed fetch returns its error before the manager is asked to play.
 */
#include "audio/song_preview.h"

#include <atomic>

#include "core/device/download.h"

namespace vexan::audio {
namespace {

// Keeps the loading flag set for as long as the fetch runs, on every way out.
class LoadingMark {
 public:
  explicit LoadingMark(AudioManager& audio) : audio_(audio) { audio_.set_loading(true); }
  ~LoadingMark() { audio_.set_loading(false); }
  LoadingMark(const LoadingMark&) = delete;
  LoadingMark& operator=(const LoadingMark&) = delete;

 private:
  AudioManager& audio_;
};

}  // namespace

core::Result<core::Bytes> download_song_data(const core::HeldPlayer& player, std::uint8_t mem_unit,
                                             std::uint32_t file_no, core::Sleeper& sleeper) {
  VEXAN_TRY_ASSIGN(core::DownloadedFile file,
                   core::download_file(player, mem_unit, file_no, {}, sleeper));
  // A member of a local is not moved implicitly on return, so the move is spelled out.
  return std::move(file.data);
}

core::Status play_song(AudioManager& audio, const SongFetch& fetch, std::uint32_t file_no,
                       std::uint8_t mem_unit) {
  core::Bytes song;
  {
    // The inner block ends the mark before the song is queued; a failed fetch leaves through the
    // same destructor.
    const LoadingMark loading(audio);
    VEXAN_TRY_ASSIGN(song, fetch(file_no, mem_unit));
  }
  return audio.play(std::move(song));
}

}  // namespace vexan::audio
