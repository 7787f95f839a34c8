#pragma once

#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// Commands "play_song" {"fileNo", "memUnit"}, "pause_audio", "resume_audio", "stop_audio" and
// "get_playback_state", on the audio manager registered as shared state "audioState".
core::Result<Json> play_song(CommandContext& context, const CommandArgs& args);
core::Result<Json> pause_audio(CommandContext& context, const CommandArgs& args);
core::Result<Json> resume_audio(CommandContext& context, const CommandArgs& args);
core::Result<Json> stop_audio(CommandContext& context, const CommandArgs& args);
core::Result<Json> get_playback_state(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
