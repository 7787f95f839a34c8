/*
 * Turns one command into calls on the backend and matching updates of the shared playback values.
 * The position is kept in two parts: the milliseconds gathered by pauses and the clock reading at
 * which playing last began. Play first takes the same path as Stop, so a failed start is already
 * idle when it returns.
 */
#include "audio/apply_command.h"

#include "core/log.h"

namespace vexan::audio {
namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Silences the backend and forgets where playing stood.
void go_idle(AudioBackend& backend, PlaybackValues& values) {
  backend.stop();
  values.set_play_start(std::nullopt);
  values.position_ms.store(0, kRelaxed);
  values.is_playing.store(false, kRelaxed);
}

void start_song(core::Bytes song, AudioBackend& backend, PlaybackValues& values,
                const core::MonotonicClock& clock) {
  go_idle(backend, values);
  // The bytes are moved into the backend, so nothing below may read the song again.
  const AudioStatus started = backend.play(std::move(song));
  if (!started) {
    core::log::get("vexan_audio::manager")->error("播放失败: {}", started.error().display());
    return;
  }
  // Reached only after a successful start; a failed one keeps the duration stored before it.
  values.duration_ms.store(duration_secs_to_ms(backend.duration_secs()), kRelaxed);
  values.position_ms.store(0, kRelaxed);
  values.set_play_start(clock.now());
  // Last, and released: whoever sees the song playing also sees its duration and start.
  values.is_playing.store(true, std::memory_order_release);
}

void pause_song(AudioBackend& backend, PlaybackValues& values, const core::MonotonicClock& clock) {
  backend.pause();
  // Taking the start, not just reading it, makes each stretch count once: begun at 0 s and paused
  // at 10 s adds 10000 ms.
  if (const auto started = values.take_play_start()) {
    values.position_ms.fetch_add(elapsed_ms(*started, clock.now()), kRelaxed);
  }
  values.is_playing.store(false, kRelaxed);
}

void resume_song(AudioBackend& backend, PlaybackValues& values, const core::MonotonicClock& clock) {
  backend.resume();
  // position_ms is left alone, since it holds the time gathered before the pause.
  values.set_play_start(clock.now());
  values.is_playing.store(true, kRelaxed);
}

}  // namespace

void apply_command(AudioCommand command, AudioBackend& backend, PlaybackValues& values,
                   const core::MonotonicClock& clock) {
  switch (command.kind) {
    case AudioCommand::Kind::Play:
      start_song(std::move(command.song), backend, values, clock);
      return;
    case AudioCommand::Kind::Pause:
      pause_song(backend, values, clock);
      return;
    case AudioCommand::Kind::Resume:
      resume_song(backend, values, clock);
      return;
    case AudioCommand::Kind::Stop:
      go_idle(backend, values);
      return;
  }
}

}  // namespace vexan::audio
