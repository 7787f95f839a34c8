// The floor for connecting, slot walks and uploads: a player client made of plain libusb calls
// and nothing of vexan's own layers (bench/plain_player.h), sending the requests vexan sends for
// the same work, so that a benchmark can set vexan's time beside the time the device itself
// needs.
//
//   minimal_client walk           handshake, then the slot walk of unit 0 and of unit 1
//   minimal_client connect        what connecting and showing the songs page sends: the open,
//                                 the handshake, then per unit its memory record and its walk,
//                                 each step timed
//   minimal_client upload FILE    handshake, then FILE uploaded to unit 0 as a new song
//
// One JSON line on stdout on success; one line on stderr and exit code 1 on any failure.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/plain_player.h"
#include "bench/plain_upload.h"

namespace {

using namespace vexan::bench;

#define TRY VEXAN_BENCH_TRY

// ---- walk -----------------------------------------------------------------------------------

// What "list_songs" and "list_playlists" of both units send: one listing walk (slots 1..3000)
// per unit, which serves both kinds; with `storage`, each walk after the unit's memory record,
// as the page reads the storage on connecting. `files` counts every filled slot.
int walk(Player& player, bool storage, std::string& units, double& total_ms) {
  total_ms = 0;
  for (const std::uint8_t unit : {std::uint8_t{0}, std::uint8_t{1}}) {
    double storage_ms = 0;
    if (storage) {
      const Clock::time_point start = Clock::now();
      Result<Bytes> mem = read_mem_record(player, unit);
      if (!mem.ok()) {
        units = "memory record of unit " + std::to_string(unit) + ": " + mem.error();
        return 1;
      }
      storage_ms = elapsed_ms(start);
    }
    std::size_t files = 0;
    const Clock::time_point start = Clock::now();
    Result<bool> walked = walk_slots(player, unit, 1, kLastSlot, [&](const Bytes&) { ++files; });
    if (!walked.ok()) {
      units = "walk of unit " + std::to_string(unit) + ": " + walked.error();
      return 1;
    }
    const double ms = elapsed_ms(start);
    total_ms += ms + storage_ms;
    char line[128];
    if (storage) {
      std::snprintf(line, sizeof line,
                    R"(%s{"unit": %u, "files": %zu, "storage_ms": %.1f, "ms": %.1f})",
                    unit == 0 ? "" : ", ", unit, files, storage_ms, ms);
    } else {
      std::snprintf(line, sizeof line, R"(%s{"unit": %u, "files": %zu, "ms": %.1f})",
                    unit == 0 ? "" : ", ", unit, files, ms);
    }
    units += line;
  }
  return 0;
}

int walk(Player& player, std::string& out) {
  std::string units;
  double total_ms = 0;
  if (walk(player, false, units, total_ms) != 0) {
    out = units;
    return 1;
  }
  char line[64];
  std::snprintf(line, sizeof line, R"({"walk_ms": %.1f, "units": [)", total_ms);
  out = line + units + "]}";
  return 0;
}

// The open (the session is up already, as vexan's is from its device scans), the handshake and
// both units as the songs page lists them.
int connect(std::shared_ptr<libusb_context> context, std::string& out) {
  const Clock::time_point start = Clock::now();
  Result<Player> player = Player::open(std::move(context));
  if (!player.ok()) {
    out = player.error();
    return 1;
  }
  const double open_ms = elapsed_ms(start);
  const Clock::time_point shaking = Clock::now();
  if (Status shaken = handshake(player.value()); !shaken.ok()) {
    out = "handshake: " + shaken.error();
    return 1;
  }
  const double handshake_ms = elapsed_ms(shaking);
  std::string units;
  double walked_ms = 0;
  if (walk(player.value(), true, units, walked_ms) != 0) {
    out = units;
    return 1;
  }
  char line[160];
  std::snprintf(line, sizeof line,
                R"({"connect_ms": %.1f, "open_ms": %.1f, "handshake_ms": %.1f, "units": [)",
                elapsed_ms(start), open_ms, handshake_ms);
  out = line + units + "]}";
  return 0;
}

// ---- upload ---------------------------------------------------------------------------------

// What vexan's "upload_song" of the file to unit 0 does, timed from reading the file to the
// player's last answer, with the file's read, the checks before the transfer, the transfer and
// the search for the new song's number timed apart.
int upload(Player& player, const std::filesystem::path& path, std::string& out) {
  Result<UploadFigures> figures = upload_new_song(player, path);
  if (!figures.ok()) {
    out = figures.error();
    return 1;
  }
  out = upload_figures_json(figures.value());
  return 0;
}

int usage() {
  std::fputs(
      "usage: minimal_client walk | minimal_client connect | minimal_client upload FILE.mp3\n",
      stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const bool walking = args.size() == 1 && args[0] == "walk";
  const bool connecting = args.size() == 1 && args[0] == "connect";
  const bool uploading = args.size() == 2 && args[0] == "upload";
  if (!walking && !connecting && !uploading) return usage();

  Result<std::shared_ptr<libusb_context>> context = open_context();
  if (!context.ok()) {
    std::fprintf(stderr, "minimal_client: %s\n", context.error().c_str());
    return 1;
  }
  std::string out;
  int code = 0;
  if (connecting) {
    code = connect(context.value(), out);
  } else {
    Result<Player> player = Player::open(context.value());
    if (!player.ok()) {
      std::fprintf(stderr, "minimal_client: %s\n", player.error().c_str());
      return 1;
    }
    if (Status shaken = handshake(player.value()); !shaken.ok()) {
      std::fprintf(stderr, "minimal_client: handshake: %s\n", shaken.error().c_str());
      return 1;
    }
    code = walking ? walk(player.value(), out)
                   : upload(player.value(), std::filesystem::path(args[1]), out);
  }
  std::fprintf(code == 0 ? stdout : stderr, "%s%s\n",
               code == 0 ? "" : "minimal_client: ", out.c_str());
  return code;
}
