/*
 * Runs the audio backend on a thread of its own and steers it through a command channel. The
 * controls queue a command and report only whether it was accepted; the loop takes commands one by
 * one and hands them to apply_command, which writes the shared values that playback_state reads.
 * The backend is made, used and destroyed on that one thread.
 */
#include "audio/audio_manager.h"

#include <pthread.h>

#include <exception>
#include <string>
#include <system_error>

#include "audio/apply_command.h"
#include "audio/audio_player.h"
#include "core/log.h"

namespace vexan::audio {
namespace {

constexpr const char* kTarget = "vexan_audio::manager";

// The text of the exception being handled (a failed allocation, most likely).
std::string current_exception_text() {
  // A bare throw needs an exception in flight, so this may only be called from inside a catch
  // block; elsewhere it ends the process.
  try {
    throw;
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown error";
  }
}

// Turns a throwing factory into a Playback error, so the loop has a single path for a failed
// start-up.
AudioResult<std::unique_ptr<AudioBackend>> make_backend_safely(const BackendFactory& make_backend) {
  try {
    return make_backend();
  } catch (...) {
    return AudioError::playback(current_exception_text());
  }
}

void audio_command_loop(const BackendFactory& make_backend,
                        CommandChannel<AudioCommand>::Receiver commands,
                        const std::shared_ptr<PlaybackValues>& values,
                        const core::MonotonicClock& clock) {
  pthread_setname_np(pthread_self(), "vexan-audio");
  const auto log = core::log::get(kTarget);
  auto backend = make_backend_safely(make_backend);
  if (!backend) {
    log->error("音频线程启动失败: {}", backend.error().display());
    return;  // dropping the receiver makes every later control fail
  }
  // Ends once the channel is closed and the commands already queued have been taken.
  while (auto command = commands.receive()) {
    // The try sits inside the loop so that a throwing command costs only itself; around the loop
    // it would end the thread and close the controls.
    try {
      apply_command(std::move(*command), *backend.value(), *values, clock);
    } catch (...) {
      log->error("播放失败: {}", current_exception_text());
    }
  }
}

}  // namespace

BackendFactory audio_player_factory() {
  return []() -> AudioResult<std::unique_ptr<AudioBackend>> {
    auto player = AudioPlayer::create();
    if (!player) return player.error();
    return std::unique_ptr<AudioBackend>(std::move(player).value());
  };
}

AudioManager::AudioManager() : AudioManager(audio_player_factory(), core::steady_clock()) {}

AudioManager::AudioManager(BackendFactory make_backend, const core::MonotonicClock& clock)
    : values_(std::make_shared<PlaybackValues>()), clock_(clock) {
  try {
    // The thread owns its receiver and a share of the values, but holds the clock by reference.
    thread_ = std::thread([make_backend = std::move(make_backend), receiver = channel_.receiver(),
                           values = values_, &clock]() mutable {
      try {
        audio_command_loop(make_backend, std::move(receiver), values, clock);
      } catch (...) {
        // Nothing may end the process from this thread; the controls report it closed.
      }
    });
  } catch (const std::system_error& error) {
    // Start-up cannot go on without the audio thread.
    throw std::system_error(error.code(), "spawn audio thread");
  }
}

AudioManager::~AudioManager() {
  // Closing must come before the join, or the loop would go on waiting for commands and the join
  // would never return. A thread that ended early is still joinable and must be joined too.
  channel_.close();
  if (thread_.joinable()) thread_.join();
}

core::Status AudioManager::send(AudioCommand command) {
  if (!channel_.send(std::move(command))) return core::CoreError::other(kAudioThreadClosed);
  return {};
}

core::Status AudioManager::play(core::Bytes song) {
  return send(AudioCommand::play(std::move(song)));
}
core::Status AudioManager::pause() {
  return send(AudioCommand::pause());
}
core::Status AudioManager::resume() {
  return send(AudioCommand::resume());
}
core::Status AudioManager::stop() {
  return send(AudioCommand::stop());
}

PlaybackState AudioManager::playback_state() const {
  return values_->read(clock_);
}

void AudioManager::set_loading(bool loading) {
  // Stored directly by the caller, not queued, so it works even after the audio thread has ended.
  values_->is_loading.store(loading, std::memory_order_relaxed);
}

}  // namespace vexan::audio
