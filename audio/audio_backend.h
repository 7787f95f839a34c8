#pragma once

#include "audio/audio_error.h"
#include "core/bytes.h"

namespace vexan::audio {

// What the audio thread drives. The audio player is the program's implementation; tests put a
// recording one in its place. Only one thread ever calls it.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Takes over the whole song file, decodes its headers and starts it in place of whatever
  // was loaded.
  virtual AudioStatus play(core::Bytes song) = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
  // Drops the loaded song and leaves the output paused.
  virtual void stop() = 0;
  virtual void no_op() = 0;
  virtual float zero_reading() = 0;
  // Whole seconds of the song last started; 0 before the first.
  virtual float duration_secs() = 0;
  // True while the output is not paused, whether or not a song is loaded.
  virtual bool is_playing() = 0;
};

}  // namespace vexan::audio
