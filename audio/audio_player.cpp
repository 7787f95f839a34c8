#include "audio/audio_player.h"

#include "audio/converted_source.h"
#include "audio/decoder.h"
#include "core/mp3/probe_mp3.h"

namespace vexan::audio {

AudioResult<std::unique_ptr<AudioPlayer>> AudioPlayer::create() {
  auto player = std::make_unique<AudioPlayer>(Key{}, std::make_unique<PlaybackSink>());
  auto output = SdlOutput::open(*player->sink_);
  if (!output) return output.error();
  player->output_ = std::move(output).value();
  player->follow_sink();
  return player;
}

AudioPlayer::AudioPlayer(Key, std::unique_ptr<PlaybackSink> sink) : sink_(std::move(sink)) {}

AudioPlayer::~AudioPlayer() {
  sink_->clear();
  output_.reset();
}

AudioStatus AudioPlayer::play(core::Bytes song) {
  const core::Mp3Info mp3 = core::probe_mp3(song);
  auto decoder = open_decoder(std::move(song));
  if (!decoder) return decoder.error();
  // An MP3's length comes from its frames; any other song tells its own in its headers.
  const std::uint32_t duration =
      decoder.value()->mpeg() && mp3.found != 0 ? mp3.duration : decoder.value()->duration_secs();
  auto source = make_converted_source(std::move(decoder).value(), output_->format());
  if (!source) return source.error();
  sink_->replace(std::move(source).value());
  duration_secs_ = duration;
  follow_sink();
  return audio_ok();
}

void AudioPlayer::pause() {
  sink_->set_paused(true);
  follow_sink();
}

void AudioPlayer::resume() {
  sink_->set_paused(false);
  follow_sink();
}

void AudioPlayer::stop() {
  sink_->clear();
  follow_sink();
}

void AudioPlayer::follow_sink() {
  // A song that played out leaves the sink empty; the output runs on until the next command.
  output_->set_running(!sink_->paused() && !sink_->empty());
}

bool AudioPlayer::is_playing() {
  return !sink_->paused();
}

}  // namespace vexan::audio
