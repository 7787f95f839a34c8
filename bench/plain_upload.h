// A new song's upload made of plain libusb calls (bench/plain_player.h), as vexan's
// "upload_song_batch" sends it for one file to unit 0: shared by the minimal client and the bare
// page, so that both floors send the same exchanges.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/plain_player.h"

namespace vexan::bench {

// The upload's time from reading the file to the player's last answer, and its parts.
struct UploadFigures {
  double upload_ms = 0;
  double read_ms = 0;
  double checks_ms = 0;  // from the start: the file read whole, the room and space checks
  double transfer_ms = 0;
  double find_ms = 0;  // after the transfer: the record, the closing request, the search
  std::size_t bytes = 0;
};

// Told the bytes sent so far and the whole after each block.
using BlockSent = std::function<void(std::size_t sent, std::size_t total)>;

// Uploads the file at `path` to unit 0 as a new song: only the bytes after its ID3v2 tag, under
// the record vexan builds with no title option set, then finds the number the player gave it.
Result<UploadFigures> upload_new_song(Player& player, const std::filesystem::path& path,
                                      const BlockSent& sent = {});

// The figures as one JSON object.
std::string upload_figures_json(const UploadFigures& figures);

}  // namespace vexan::bench
