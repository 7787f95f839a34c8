#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <span>

#include "audio/sound_source.h"

namespace vexan::audio {

// The queue of sounds the output plays one after another, with a pause flag, at unit volume
// and normal speed. The player changes it on the audio thread while the output pulls samples
// from it on its own thread; one lock guards both sides. A new sink is empty and not paused.
class PlaybackSink {
 public:
  void append(std::unique_ptr<SoundSource> source);
  // Drops every queued sound and leaves the sink paused.
  void clear();
  // Clears the sink, queues `source` and un-pauses, as one step for the output.
  void replace(std::unique_ptr<SoundSource> source);
  void set_paused(bool paused);
  bool paused() const;
  bool empty() const;

  // The output's side: the next samples of the queue, or silence while paused or empty. A
  // sound that has ended leaves the queue.
  void fill(std::span<float> samples);

 private:
  mutable std::mutex mutex_;
  std::deque<std::unique_ptr<SoundSource>> queue_;
  bool paused_ = false;
};

}  // namespace vexan::audio
