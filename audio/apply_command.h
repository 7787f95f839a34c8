#pragma once

#include "audio/audio_backend.h"
#include "audio/audio_command.h"
#include "audio/playback_state.h"
#include "core/time.h"

namespace vexan::audio {

// One step of the audio thread: drives the backend and keeps the shared values in line.
// A Play whose song no decoder accepts is logged and leaves the preview idle.
void apply_command(AudioCommand command, AudioBackend& backend, PlaybackValues& values,
                   const core::MonotonicClock& clock);

}  // namespace vexan::audio
