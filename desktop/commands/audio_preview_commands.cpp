/*
 * Plays songs stored on the player and steers their playback for the page. Each command first
 * fetches the shared audio manager, so a missing one is reported before any argument is read.
 * Playing downloads the file through the device state and hands it to the manager; the other
 * commands need no player, as they only queue a control or read the playback state.
 */
#include "desktop/commands/audio_preview_commands.h"

#include <memory>

#include "audio/audio_manager.h"
#include "audio/playback_state_json.h"
#include "audio/song_preview.h"

namespace vexan::desktop {
namespace {

core::Result<std::shared_ptr<audio::AudioManager>> audio_state(CommandContext& context,
                                                               const CommandArgs& args) {
  return context.states.get<audio::AudioManager>("audioState", args.command());
}

// The three controls share one shape: take the manager, queue the control (which returns at
// once), answer null.
core::Result<Json> control(CommandContext& context, const CommandArgs& args,
                           core::Status (audio::AudioManager::*queue)()) {
  VEXAN_TRY_ASSIGN(const auto manager, audio_state(context, args));
  // A refused control, as when the audio thread has closed, is answered as its error instead of
  // null.
  VEXAN_TRY(((*manager).*queue)());
  return Json(nullptr);
}

}  // namespace

core::Result<Json> play_song(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const auto manager, audio_state(context, args));
  // Both arguments are checked before the fetch, so a bad one is answered without needing a
  // player.
  VEXAN_TRY_ASSIGN(const std::uint32_t file_no, args.u32("fileNo"));
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  // The device lock is held for the download only; the song goes to the audio thread after.
  const audio::SongFetch fetch = [&context](std::uint32_t file, std::uint8_t unit) {
    return context.device_state.with_transport([&](const core::HeldPlayer& player) {
      // The unit goes before the file here, the reverse of `fetch`'s own parameters.
      return audio::download_song_data(player, unit, file, context.sleeper);
    });
  };
  VEXAN_TRY(audio::play_song(*manager, fetch, file_no, mem_unit));
  return Json(nullptr);
}

core::Result<Json> pause_audio(CommandContext& context, const CommandArgs& args) {
  return control(context, args, &audio::AudioManager::pause);
}

core::Result<Json> resume_audio(CommandContext& context, const CommandArgs& args) {
  return control(context, args, &audio::AudioManager::resume);
}

core::Result<Json> stop_audio(CommandContext& context, const CommandArgs& args) {
  return control(context, args, &audio::AudioManager::stop);
}

core::Result<Json> get_playback_state(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const auto manager, audio_state(context, args));
  return audio::playback_state_to_json(manager->playback_state());
}

}  // namespace vexan::desktop
