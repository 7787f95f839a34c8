#pragma once

// Test support: a recording backend, the clock tests move by hand, SDL's silent drivers and
// songs in each format made in memory.

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_backend.h"
#include "audio/audio_manager.h"
#include "core/id3/id3_test_tag.h"
#include "testing/fake_time.h"

namespace vexan::audio::testing {

using core::testing::bytes_of;

using vexan::testing::ManualMonotonicClock;

// What a RecordingBackend saw, shared with the test after the backend is gone.
struct BackendLog {
  std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<core::Bytes> songs;
  std::string thread_name;
  bool destroyed = false;

  std::vector<std::string> snapshot() {
    const std::lock_guard lock(mutex);
    return calls;
  }
};

// Records every call. `play` fails with a Decode error for songs that start with "bad", throws
// std::bad_alloc for "throw" and otherwise reports `duration` seconds.
class RecordingBackend final : public AudioBackend {
 public:
  RecordingBackend(std::shared_ptr<BackendLog> log, float duration)
      : log_(std::move(log)), duration_(duration) {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    const std::lock_guard lock(log_->mutex);
    log_->thread_name = name;
  }
  ~RecordingBackend() override {
    const std::lock_guard lock(log_->mutex);
    log_->destroyed = true;
  }

  AudioStatus play(core::Bytes song) override {
    const bool bad = song.size() >= 3 && song[0] == 'b' && song[1] == 'a' && song[2] == 'd';
    record("play");
    if (song == bytes_of("throw")) throw std::bad_alloc();
    {
      const std::lock_guard lock(log_->mutex);
      log_->songs.push_back(std::move(song));
    }
    if (bad) return AudioError::decode("no decoder accepts the data");
    return audio_ok();
  }
  void pause() override { record("pause"); }
  void resume() override { record("resume"); }
  void stop() override { record("stop"); }
  void no_op() override { record("no_op"); }
  float zero_reading() override { return 0.0f; }
  float duration_secs() override { return duration_; }
  bool is_playing() override { return true; }

 private:
  void record(std::string call) {
    const std::lock_guard lock(log_->mutex);
    log_->calls.push_back(std::move(call));
  }

  std::shared_ptr<BackendLog> log_;
  float duration_;
};

inline BackendFactory recording_factory(std::shared_ptr<BackendLog> log, float duration = 215.0f) {
  return [log = std::move(log), duration]() -> AudioResult<std::unique_ptr<AudioBackend>> {
    return std::unique_ptr<AudioBackend>(std::make_unique<RecordingBackend>(log, duration));
  };
}

inline BackendFactory failing_factory() {
  return []() -> AudioResult<std::unique_ptr<AudioBackend>> {
    return AudioError::playback("no audio output device");
  };
}

// Waits (briefly) until `condition` holds; the audio thread needs a moment to apply commands.
template <class Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Selects one of SDL's drivers that need no sound card, for the tests of one process.
inline void use_sdl_driver(const char* driver) {
  setenv("SDL_AUDIODRIVER", driver, 1);
}

}  // namespace vexan::audio::testing
