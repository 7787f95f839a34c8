#include "audio/sdl_output.h"

#include <SDL.h>

#include <span>

#include "core/log.h"

namespace vexan::audio {
namespace {

constexpr OutputFormat kFallbackFormat{.channels = 2, .sample_rate = 48000};
// About 20 ms at 48 kHz, so pause and stop are heard at once.
constexpr Uint16 kBufferFrames = 1024;

void SDLCALL pull_from_sink(void* sink, Uint8* stream, int length) {
  const std::span<float> samples(reinterpret_cast<float*>(stream),
                                 static_cast<std::size_t>(length) / sizeof(float));
  try {
    static_cast<PlaybackSink*>(sink)->fill(samples);
  } catch (...) {
    // Nothing may leave SDL's thread: a failed decode step is heard as silence.
    std::fill(samples.begin(), samples.end(), 0.0f);
  }
}

// The last user of SDL also frees its hints and other global state.
void quit_sdl_if_unused() {
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void release_sdl_audio() {
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  quit_sdl_if_unused();
}

OutputFormat preferred_format() {
  SDL_AudioSpec spec{};
  if (SDL_GetDefaultAudioInfo(nullptr, &spec, 0) != 0 || spec.freq <= 0 || spec.channels == 0) {
    return kFallbackFormat;
  }
  return OutputFormat{.channels = spec.channels, .sample_rate = spec.freq};
}

}  // namespace

AudioResult<std::unique_ptr<SdlOutput>> SdlOutput::open(PlaybackSink& sink) {
  // The shell handles the process's signals; SDL must not take SIGINT or SIGTERM over.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "vexan");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    // A failed start undoes its own initialisation.
    AudioError error = AudioError::playback(SDL_GetError());
    quit_sdl_if_unused();
    return error;
  }

  const OutputFormat wanted_format = preferred_format();
  SDL_AudioSpec wanted{};
  wanted.freq = wanted_format.sample_rate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = static_cast<Uint8>(wanted_format.channels);
  wanted.samples = kBufferFrames;
  wanted.callback = pull_from_sink;
  wanted.userdata = &sink;
  SDL_AudioSpec obtained{};
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                              SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device == 0) {
    AudioError error = AudioError::playback(SDL_GetError());
    release_sdl_audio();
    return error;
  }
  const OutputFormat format{.channels = obtained.channels, .sample_rate = obtained.freq};
  core::log::get("vexan_audio::player")
      ->info("audio output open: driver {}, {} Hz, {} channels", SDL_GetCurrentAudioDriver(),
             format.sample_rate, format.channels);
  // The device runs from now on; the sink's pause flag decides what is heard.
  SDL_PauseAudioDevice(device, 0);
  return std::make_unique<SdlOutput>(Key{}, device, format);
}

void SdlOutput::set_running(bool running) {
  if (running == !parked_) return;
  if (running) {
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
  } else {
    SDL_PauseAudioDevice(device_, 1);
    SDL_LockAudioDevice(device_);
  }
  parked_ = !running;
}

SdlOutput::~SdlOutput() {
  // Closing joins SDL's audio thread, which must not be left waiting on the lock.
  set_running(true);
  SDL_CloseAudioDevice(device_);
  release_sdl_audio();
}

}  // namespace vexan::audio
