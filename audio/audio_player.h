#pragma once

#include <cstdint>
#include <memory>

#include "audio/audio_backend.h"
#include "audio/playback_sink.h"
#include "audio/sdl_output.h"

namespace vexan::audio {

// Plays one song held whole in memory on the default output device. Samples are decoded as
// the output consumes them. An MP3's duration comes from the MPEG frame scan; a WAV, FLAC or
// Ogg Vorbis song's from its own headers.
class AudioPlayer final : public AudioBackend {
 public:
  // Opens the output stream and attaches an empty, unpaused sink. A Playback error when
  // there is no usable output.
  static AudioResult<std::unique_ptr<AudioPlayer>> create();

  struct Key {
   private:
    friend class AudioPlayer;
    Key() = default;
  };
  AudioPlayer(Key, std::unique_ptr<PlaybackSink> sink);
  // Silences the sink first, then closes the output.
  ~AudioPlayer() override;

  AudioStatus play(core::Bytes song) override;
  void pause() override;
  void resume() override;
  void stop() override;
  void no_op() override {}
  float zero_reading() override { return 0.0f; }
  float duration_secs() override { return static_cast<float>(duration_secs_); }
  bool is_playing() override;
  // Whether the output stream runs: only while a sound is queued and not paused.
  bool output_running() const { return output_->running(); }

 private:
  // Parks the output while nothing is heard, and runs it again when something is.
  void follow_sink();

  std::unique_ptr<PlaybackSink> sink_;
  std::unique_ptr<SdlOutput> output_;  // closed before the sink it pulls from goes
  // Whole seconds of the song last started.
  std::uint32_t duration_secs_ = 0;
};

}  // namespace vexan::audio
