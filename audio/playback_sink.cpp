/*
 * Fills the output's buffers from the front of a queue, under the lock that the controlling
 * methods also take.
 */
#include "audio/playback_sink.h"

#include <algorithm>

namespace vexan::audio {

void PlaybackSink::append(std::unique_ptr<SoundSource> source) {
  const std::lock_guard lock(mutex_);
  queue_.push_back(std::move(source));
}

void PlaybackSink::clear() {
  const std::lock_guard lock(mutex_);
  queue_.clear();
  paused_ = true;
}

// The steps are written out under one lock so that fill() cannot run between them; calling clear()
// here would lock the same non-recursive mutex twice.
void PlaybackSink::replace(std::unique_ptr<SoundSource> source) {
  const std::lock_guard lock(mutex_);
  queue_.clear();
  queue_.push_back(std::move(source));
  paused_ = false;
}

void PlaybackSink::set_paused(bool paused) {
  const std::lock_guard lock(mutex_);
  paused_ = paused;
}

bool PlaybackSink::paused() const {
  const std::lock_guard lock(mutex_);
  return paused_;
}

bool PlaybackSink::empty() const {
  const std::lock_guard lock(mutex_);
  return queue_.empty();
}

void PlaybackSink::fill(std::span<float> samples) {
  const std::lock_guard lock(mutex_);
  std::size_t filled = 0;
  while (!paused_ && !queue_.empty() && filled < samples.size()) {
    const std::size_t got = queue_.front()->read(samples.subspan(filled));
    // An ended sound makes room for the next within the same call, so there is no gap between
    // them.
    if (got == 0) {
      queue_.pop_front();
    } else {
      filled += got;
    }
  }
  std::fill(samples.begin() + static_cast<std::ptrdiff_t>(filled), samples.end(), 0.0f);
}

}  // namespace vexan::audio
