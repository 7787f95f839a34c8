#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "core/bytes.h"
#include "core/result.h"
#include "testing/sim_player.h"

namespace vexan::testing::usb {

// MPEG-1 Layer III frames of silence (128 kbit/s, 44.1 kHz) lasting about `seconds`: data
// that the frame scan and the audio decoders accept.
core::Bytes silent_mp3(int seconds);

// A few songs on both units (titles in Latin and Chinese letters, one with a quality tag) and a
// playlist of two of them on the internal memory.
void seed_demo_player(SimPlayer& player);

// Adds every ".mp3" file of `folder` (in name order) to the unit, titled after its file name.
core::Status seed_from_folder(SimPlayer& player, std::uint8_t unit,
                              const std::filesystem::path& folder);

// What the player holds: per unit the files with number, slot, type, size and texts, and the
// counts of aborted exchanges and checksum errors.
nlohmann::ordered_json player_report(const SimPlayer& player);

}  // namespace vexan::testing::usb
