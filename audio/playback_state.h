#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "core/time.h"

namespace vexan::audio {

// What the page's player bar shows.
struct PlaybackState {
  bool is_playing = false;
  float position = 0.0f;  // seconds
  float duration = 0.0f;  // seconds
  bool is_loading = false;

  friend bool operator==(const PlaybackState&, const PlaybackState&) = default;
};

// The playback values shared by the manager, the audio thread and the play command. Each
// atomic stands alone; no order between them is relied on. Only `play_start` has a lock.
struct PlaybackValues {
  std::atomic<bool> is_playing{false};
  std::atomic<std::uint32_t> duration_ms{0};
  std::atomic<std::uint32_t> position_ms{0};
  // Written only by the play command while it fetches the song.
  std::atomic<bool> is_loading{false};

  // When the current stretch of playing began; empty unless playing.
  std::optional<std::chrono::steady_clock::time_point> take_play_start();
  void set_play_start(std::optional<std::chrono::steady_clock::time_point> instant);

  // The state as of `clock`'s now: the position counts wall-clock time since playing began.
  PlaybackState read(const core::MonotonicClock& clock) const;

 private:
  mutable std::mutex play_start_mutex_;
  std::optional<std::chrono::steady_clock::time_point> play_start_;
};

// Whole milliseconds from `start` to `now`, 0 when `start` lies after `now`, modulo 2^32.
std::uint32_t elapsed_ms(std::chrono::steady_clock::time_point start,
                         std::chrono::steady_clock::time_point now);

// Seconds × 1000 in float arithmetic, truncated toward zero and saturated to 32 bits; NaN
// and negative values give 0.
std::uint32_t duration_secs_to_ms(float seconds);

}  // namespace vexan::audio
