#include "audio/audio_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

#include "audio/audio_manager.h"
#include "audio/audio_test_support.h"
#include "audio/test_songs.h"
#include "core/mp3/probe_mp3.h"

namespace vexan::audio {
namespace {

using ::testing::StartsWith;

// The player on SDL's dummy driver: a real output stream that needs no sound card.
class AudioPlayerTest : public testing::SongFiles {
 protected:
  void SetUp() override {
    SongFiles::SetUp();
    if (IsSkipped()) return;
    testing::use_sdl_driver("dummy");
    auto player = AudioPlayer::create();
    ASSERT_TRUE(player) << player.error().display();
    player_ = std::move(player).value();
  }

  std::unique_ptr<AudioPlayer> player_;
};

TEST_F(AudioPlayerTest, ANewPlayerCountsAsPlayingWithNoDuration) {
  EXPECT_TRUE(player_->is_playing());
  EXPECT_EQ(player_->duration_secs(), 0.0f);
  EXPECT_EQ(player_->zero_reading(), 0.0f);
}

TEST_F(AudioPlayerTest, EveryPreviewFormatStarts) {
  const std::vector<std::pair<std::string, core::Bytes>> songs = {
      {"WAV", wav(44100, 2, 1)},
      {"FLAC", flac(22050, 1, 0.5)},
      {"Ogg Vorbis", ogg_vorbis(44100, 2, 0.5)},
      {"MP3 behind an ID3v2 tag", tagged_mp3(44100, 2, 1)},
  };
  for (const auto& [name, song] : songs) {
    SCOPED_TRACE(name);
    player_->stop();
    const AudioStatus started = player_->play(song);
    ASSERT_TRUE(started) << started.error().display();
    EXPECT_TRUE(player_->is_playing());
  }
}

// A song never shows the length of the one before it.
TEST_F(AudioPlayerTest, EachSongReportsItsOwnDuration) {
  const core::Bytes mp3 = tagged_mp3(44100, 2, 3);
  const core::Mp3Info scanned = core::probe_mp3(mp3);
  ASSERT_EQ(scanned.found, 1u);
  ASSERT_TRUE(player_->play(mp3));
  EXPECT_EQ(player_->duration_secs(), static_cast<float>(scanned.duration));
  ASSERT_TRUE(player_->play(flac(44100, 2, 2.5)));
  EXPECT_EQ(player_->duration_secs(), 2.0f);
  ASSERT_TRUE(player_->play(wav(8000, 1, 1)));
  EXPECT_EQ(player_->duration_secs(), 1.0f);
  // A song that cannot be decoded changes nothing.
  ASSERT_FALSE(player_->play(core::Bytes{}));
  EXPECT_EQ(player_->duration_secs(), 1.0f);
}

TEST_F(AudioPlayerTest, BytesThatNoDecoderAcceptsLeaveTheSinkAsItWas) {
  ASSERT_TRUE(player_->play(wav(8000, 1, 1)));
  player_->pause();
  for (const core::Bytes& song : {core::Bytes{}, testing::bytes_of("FIDL not a song")}) {
    const AudioStatus started = player_->play(song);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().kind(), AudioError::Kind::Decode);
    EXPECT_THAT(started.error().display(), StartsWith("decode error: "));
    EXPECT_FALSE(player_->is_playing());  // still paused, not restarted
  }
}

TEST_F(AudioPlayerTest, PauseResumeAndStopSetTheOutputsPauseFlag) {
  ASSERT_TRUE(player_->play(wav(8000, 1, 1)));
  const std::vector<std::pair<std::function<void()>, bool>> steps = {
      {[&] { player_->pause(); }, false}, {[&] { player_->resume(); }, true},
      {[&] { player_->stop(); }, false},  {[&] { player_->resume(); }, true},
      {[&] { player_->no_op(); }, true},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    steps[i].first();
    EXPECT_EQ(player_->is_playing(), steps[i].second);
  }
}

// The output is open from the start but parked while nothing is heard.
TEST_F(AudioPlayerTest, TheOutputRunsOnlyWhileASongIsHeard) {
  EXPECT_FALSE(player_->output_running());
  const std::vector<std::pair<std::function<void()>, bool>> steps = {
      {[&] { ASSERT_TRUE(player_->play(wav(8000, 1, 1))); }, true},
      {[&] { player_->pause(); }, false},
      {[&] { player_->resume(); }, true},
      {[&] { player_->stop(); }, false},
      {[&] { player_->resume(); }, false},  // un-paused, but with nothing to play
      {[&] { ASSERT_FALSE(player_->play(core::Bytes{})); }, false},
      {[&] { ASSERT_TRUE(player_->play(flac(22050, 1, 0.5))); }, true},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    steps[i].first();
    EXPECT_EQ(player_->output_running(), steps[i].second);
  }
  // Closing a parked output neither hangs nor fails.
  player_->stop();
  player_.reset();
}

TEST(AudioPlayerOutputTest, NoUsableOutputIsAPlaybackError) {
  testing::use_sdl_driver("no-such-driver");
  const auto player = AudioPlayer::create();
  ASSERT_FALSE(player);
  EXPECT_EQ(player.error().kind(), AudioError::Kind::Playback);
  EXPECT_THAT(player.error().display(), StartsWith("playback error: "));
}

// SDL's disk driver writes what the output plays to a file, in real time.
class AudioPlayerSoundTest : public testing::SongFiles {
 protected:
  std::vector<float> written() const {
    std::ifstream in(dir_ / "output.raw", std::ios::binary);
    std::vector<float> samples;
    float sample = 0.0f;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
    return samples;
  }
  static bool loud(const std::vector<float>& samples, std::size_t from) {
    for (std::size_t i = from; i < samples.size(); ++i) {
      if (std::abs(samples[i]) > 0.05f) return true;
    }
    return false;
  }
};

TEST_F(AudioPlayerSoundTest, ThePlayingSongIsHeardAndStopSilencesIt) {
  testing::use_sdl_driver("disk");
  setenv("SDL_DISKAUDIOFILE", (dir_ / "output.raw").c_str(), 1);
  auto player = AudioPlayer::create();
  ASSERT_TRUE(player) << player.error().display();
  ASSERT_TRUE(player.value()->play(wav(44100, 2, 5)));
  ASSERT_TRUE(testing::eventually([&] { return loud(written(), 0); }));

  player.value()->stop();
  const std::size_t stopped_at = written().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Stopped, the output is parked: after what was on its way when stop ran (the file's write
  // buffer and two output buffers) nothing more is written, so nothing more is heard.
  EXPECT_FALSE(player.value()->output_running());
  player.value().reset();
  const std::vector<float> samples = written();
  const std::size_t in_flight = 8192;
  EXPECT_LE(samples.size(), stopped_at + in_flight);
  EXPECT_FALSE(loud(samples, stopped_at + in_flight));
}

// The manager with the real player behind it.
TEST_F(AudioPlayerSoundTest, TheManagerPlaysASongOnTheRealPlayer) {
  testing::use_sdl_driver("dummy");
  AudioManager manager;
  ASSERT_TRUE(manager.play(tagged_mp3(44100, 2, 2)).ok());
  ASSERT_TRUE(testing::eventually([&] { return manager.playback_state().is_playing; }));
  EXPECT_EQ(manager.playback_state().duration, 2.0f);

  ASSERT_TRUE(manager.play(testing::bytes_of("not a song")).ok());
  ASSERT_TRUE(testing::eventually([&] { return !manager.playback_state().is_playing; }));
  EXPECT_EQ(manager.playback_state().duration, 2.0f);
}

}  // namespace
}  // namespace vexan::audio
