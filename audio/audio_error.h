#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace vexan::audio {

// Why the player could not do its work.
class AudioError {
 public:
  // Variants in their fixed order.
  enum class Kind : std::uint8_t {
    Decode,    // no decoder accepts the song's bytes
    Playback,  // the output stream or the sink cannot be created
  };

  static AudioError decode(std::string text) { return AudioError(Kind::Decode, std::move(text)); }
  static AudioError playback(std::string text) {
    return AudioError(Kind::Playback, std::move(text));
  }

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  // "decode error: …" or "playback error: …".
  std::string display() const;

  friend bool operator==(const AudioError&, const AudioError&) = default;

 private:
  AudioError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
};

// A value or an AudioError.
template <class T>
class [[nodiscard]] AudioResult {
 public:
  AudioResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  AudioResult(AudioError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const AudioError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, AudioError> state_;
};

// Success or an AudioError.
using AudioStatus = AudioResult<std::monostate>;
inline AudioStatus audio_ok() {
  return std::monostate{};
}

}  // namespace vexan::audio
