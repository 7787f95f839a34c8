/*
 * Turns the shared playback values into one snapshot and converts clock instants and seconds to
 * 32-bit milliseconds. The reader adds the time since the start instant to the stored position, so
 * the position advances without anyone writing it. A mutex guards the start instant, which is an
 * optional and not an atomic.
 */
#include "audio/playback_state.h"

#include <cmath>
#include <limits>
#include <utility>

namespace vexan::audio {

// Reads and clears under one lock, so two callers cannot both get the same instant.
std::optional<std::chrono::steady_clock::time_point> PlaybackValues::take_play_start() {
  const std::lock_guard lock(play_start_mutex_);
  return std::exchange(play_start_, std::nullopt);
}

void PlaybackValues::set_play_start(std::optional<std::chrono::steady_clock::time_point> instant) {
  const std::lock_guard lock(play_start_mutex_);
  play_start_ = instant;
}

PlaybackState PlaybackValues::read(const core::MonotonicClock& clock) const {
  const bool playing = is_playing.load(std::memory_order_acquire);
  const bool loading = is_loading.load(std::memory_order_relaxed);
  const std::uint32_t duration = duration_ms.load(std::memory_order_relaxed);
  std::uint32_t position = position_ms.load(std::memory_order_relaxed);
  if (playing) {
    const std::lock_guard lock(play_start_mutex_);
    // With 2500 ms stored and 10 s elapsed the sum is 12500, reported as 12.5 s.
    if (play_start_) position += elapsed_ms(*play_start_, clock.now());
  }
  return PlaybackState{.is_playing = playing,
                       .position = static_cast<float>(position) / 1000.0f,
                       .duration = static_cast<float>(duration) / 1000.0f,
                       .is_loading = loading};
}

std::uint32_t elapsed_ms(std::chrono::steady_clock::time_point start,
                         std::chrono::steady_clock::time_point now) {
  // A negative difference would become a huge count in the unsigned casts below.
  if (start >= now) return 0;
  const auto elapsed = now - start;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - seconds);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds.count()) * 1000u +
                                    static_cast<std::uint64_t>(nanos.count()) / 1'000'000u);
}

std::uint32_t duration_secs_to_ms(float seconds) {
  const float millis = seconds * 1000.0f;
  // NaN fails the ordered comparisons, so it needs its own test before the cast, which is
  // undefined for it.
  if (std::isnan(millis) || millis <= 0.0f) return 0;
  // 2^32 is the first float that no longer fits.
  if (millis >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(millis);
}

}  // namespace vexan::audio
