#pragma once

#include <cstdint>
#include <memory>

#include "audio/audio_error.h"
#include "audio/playback_sink.h"
#include "audio/sound_source.h"

namespace vexan::audio {

// An open stream on the default output device, fed from a sink by SDL's own audio thread.
// The sink must outlive the output. Closing it stops the pulls before it returns.
class SdlOutput {
 public:
  // The device's preferred rate and channel count where SDL reports them. A Playback error
  // with SDL's text when there is no usable output.
  static AudioResult<std::unique_ptr<SdlOutput>> open(PlaybackSink& sink);

  struct Key {
   private:
    friend class SdlOutput;
    Key() = default;
  };
  SdlOutput(Key, std::uint32_t device, OutputFormat format) : device_(device), format_(format) {}
  ~SdlOutput();
  SdlOutput(const SdlOutput&) = delete;
  SdlOutput& operator=(const SdlOutput&) = delete;

  OutputFormat format() const { return format_; }

  // Runs or parks the stream. Parked, SDL's audio thread waits on the device lock instead of
  // waking every buffer to copy silence, so an idle output costs nothing; the device stays
  // open. Call from one thread only, the one that closes the output.
  void set_running(bool running);
  bool running() const { return !parked_; }

 private:
  std::uint32_t device_;
  OutputFormat format_;
  bool parked_ = false;
};

}  // namespace vexan::audio
