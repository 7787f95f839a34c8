#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "audio/audio_backend.h"
#include "audio/audio_command.h"
#include "audio/command_channel.h"
#include "audio/playback_state.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::audio {

// The one failure of the audio controls: the audio thread has ended.
inline constexpr const char* kAudioThreadClosed = "音频线程已关闭";

// Makes the backend on the audio thread; the audio player unless a test puts another in.
using BackendFactory = std::function<AudioResult<std::unique_ptr<AudioBackend>>()>;
BackendFactory audio_player_factory();

// The shared handle of the audio preview. It owns the audio thread "vexan-audio", which
// creates the backend, applies the queued commands in order and ends when the manager is
// dropped (or at once when no backend can be made). The controls only queue a command;
// the state is read from shared values, never from the thread.
class AudioManager {
 public:
  // The real player and clock.
  AudioManager();
  // `clock` must outlive the manager.
  AudioManager(BackendFactory make_backend, const core::MonotonicClock& clock);
  // Closes the channel and waits for the thread to apply what is queued and close the output.
  ~AudioManager();
  AudioManager(const AudioManager&) = delete;
  AudioManager& operator=(const AudioManager&) = delete;

  // Each answers "音频线程已关闭" once the audio thread has ended; the command is dropped.
  core::Status play(core::Bytes song);
  core::Status pause();
  core::Status resume();
  core::Status stop();

  PlaybackState playback_state() const;

  // The play command's flag, set while it fetches a song from the player.
  void set_loading(bool loading);

 private:
  core::Status send(AudioCommand command);

  CommandChannel<AudioCommand> channel_;
  std::shared_ptr<PlaybackValues> values_;
  const core::MonotonicClock& clock_;
  std::thread thread_;
};

}  // namespace vexan::audio
