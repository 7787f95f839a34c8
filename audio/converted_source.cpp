/*
 * Turns a decoder's samples into the output's rate and channel count through an SDL audio stream.
 * A read feeds decoded blocks into the stream until it can meet the request, then takes converted
 * samples out. When the decoder runs dry the stream is flushed once, and later reads only drain
 * it, so the 0 that ends the sound comes after the converter's remainder.
 */
#include "audio/converted_source.h"

#include <SDL.h>

#include <vector>

#include <fmt/format.h>

namespace vexan::audio {
namespace {

// Frames decoded per step: small enough to keep one output callback short.
constexpr std::size_t kDecodeFrames = 4096;
// SDL 2's resampler drops its look-ahead of 512 input frames at a flush; that much silence
// after the song lets its real end be heard.
constexpr std::size_t kResamplerTailFrames = 512;

struct StreamDeleter {
  void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};
using StreamHandle = std::unique_ptr<SDL_AudioStream, StreamDeleter>;

class ConvertedSource final : public SoundSource {
 public:
  // The buffer is sized through `decoder_`, which is declared first and so already set; the
  // parameter has been moved from by then. A stereo song gets 4096 * 2 = 8192 floats.
  ConvertedSource(std::unique_ptr<Decoder> decoder, StreamHandle stream, bool resampling)
      : decoder_(std::move(decoder)),
        stream_(std::move(stream)),
        decoded_(kDecodeFrames * static_cast<std::size_t>(decoder_->channels())),
        resampling_(resampling) {}

  std::size_t read(std::span<float> samples) override {
    // SDL counts in bytes: a request for 2048 floats asks for 8192.
    const auto wanted = static_cast<int>(samples.size_bytes());
    while (!flushed_ && SDL_AudioStreamAvailable(stream_.get()) < wanted) {
      const std::size_t count = decoder_->read(decoded_);
      if (count == 0 || SDL_AudioStreamPut(stream_.get(), decoded_.data(),
                                           static_cast<int>(count * sizeof(float))) != 0) {
        // The song has ended (or its data broke off): hand out what the converter still holds.
        if (resampling_) put_silent_tail();
        // The flush releases what the converter holds back, so the silence has to go in before it.
        SDL_AudioStreamFlush(stream_.get());
        flushed_ = true;
      }
    }
    const int got = SDL_AudioStreamGet(stream_.get(), samples.data(), wanted);
    return got <= 0 ? 0 : static_cast<std::size_t>(got) / sizeof(float);
  }

 private:
  void put_silent_tail() {
    // The silence goes in on the input side, so it has the song's channel count: 512 * 2 = 1024
    // floats for stereo.
    const std::vector<float> silence(
        kResamplerTailFrames * static_cast<std::size_t>(decoder_->channels()), 0.0f);
    SDL_AudioStreamPut(stream_.get(), silence.data(),
                       static_cast<int>(silence.size() * sizeof(float)));
  }

  std::unique_ptr<Decoder> decoder_;
  StreamHandle stream_;
  std::vector<float> decoded_;
  bool resampling_;
  bool flushed_ = false;
};

}  // namespace

AudioResult<std::unique_ptr<SoundSource>> make_converted_source(std::unique_ptr<Decoder> decoder,
                                                                OutputFormat output) {
  StreamHandle stream(SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(decoder->channels()),
                                         decoder->sample_rate(), AUDIO_F32SYS,
                                         static_cast<Uint8>(output.channels), output.sample_rate));
  if (!stream) {
    return AudioError::decode(fmt::format("cannot convert {} channels at {} Hz: {}",
                                          decoder->channels(), decoder->sample_rate(),
                                          SDL_GetError()));
  }
  // Worked out before the call below, which moves the decoder away.
  const bool resampling = decoder->sample_rate() != output.sample_rate;
  return std::unique_ptr<SoundSource>(
      std::make_unique<ConvertedSource>(std::move(decoder), std::move(stream), resampling));
}

}  // namespace vexan::audio
