// Any command name with any JSON arguments, dispatched as the page would against a simulated
// player. Every answer is JSON, an argument error sends nothing to the player, and local paths
// stay inside a scratch folder of this process.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "desktop/framework/json_text.h"
#include "fuzz/fuzz_check.h"
#include "testing/command_harness.h"

using namespace vexan;
namespace fs = std::filesystem;
using desktop::Json;

namespace {

// Turns one fuzz input into one command call: the first byte picks a name, the rest becomes the
// payload, and confined() rewrites its paths before the harness sees them. The answer is then
// judged together with the player's wire log, which is emptied just before the call. Player and
// harness live in one static World, so whatever a command changes is still there for later inputs
// in the same process. The order of this table is part of the input format: moving or inserting a
// name changes which command a saved input calls.
constexpr std::array<const char*, 43> kCommands = {"list_usb_devices",
                                                   "open_device",
                                                   "open_device_force",
                                                   "is_connected",
                                                   "list_songs",
                                                   "list_playlists",
                                                   "get_storage",
                                                   "close_device",
                                                   "expand_paths",
                                                   "update_tray_tooltip",
                                                   "upload_song",
                                                   "upload_song_batch",
                                                   "download_song",
                                                   "delete_song",
                                                   "get_song_detail",
                                                   "list_playlist_songs",
                                                   "create_playlist",
                                                   "add_song_to_playlist",
                                                   "repair_playlist_encoding",
                                                   "rename_song",
                                                   "batch_slug_songs",
                                                   "batch_strip_songs",
                                                   "batch_slug_all_songs",
                                                   "batch_strip_all_songs",
                                                   "preview_slug",
                                                   "preview_strip",
                                                   "preview_repair_encoding",
                                                   "repair_song_encoding",
                                                   "repair_all_songs_encoding",
                                                   "repair_selected_encoding",
                                                   "play_song",
                                                   "pause_audio",
                                                   "resume_audio",
                                                   "stop_audio",
                                                   "get_playback_state",
                                                   "start_webdav",
                                                   "stop_webdav",
                                                   "get_webdav_status",
                                                   "mount_webdav",
                                                   "list_sync_rules",
                                                   "add_sync_rule",
                                                   "delete_sync_rule",
                                                   "run_sync"};

// The static makes the folder and sets the variable once, on the first call. The process id in the
// name keeps parallel fuzzing processes out of each other's files.
const fs::path& scratch() {
  static const fs::path folder = [] {
    const fs::path path =
        fs::temp_directory_path() / ("vexan-fuzz-commands-" + std::to_string(::getpid()));
    fs::create_directories(path / "config");
    // The sync rule file lands here too.
    ::setenv("XDG_CONFIG_HOME", (path / "config").c_str(), 1);
    return path;
  }();
  return folder;
}

// One name inside the scratch folder; separators and dot names cannot leave it.
std::string inside(const std::string& path) {
  // Separators are replaced rather than cut at, so "../../a" becomes the single name ".._.._a".
  std::string name = path;
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  // With the separators gone, only these whole names could still mean the folder itself or its
  // parent; "a/.." is already the plain name "a_..".
  if (name.empty() || name == "." || name == "..") name = "x";
  return (scratch() / name).native();
}

// Path arguments are pointed into the scratch folder; other payloads go as they came.
std::string confined(const std::string& payload) {
  // Parsing without exceptions turns malformed text into a discarded value, which is no object and
  // so goes back unchanged. Only the top-level keys named below are confined: a command that takes
  // a local path under another key needs that key added here.
  Json args = Json::parse(payload, nullptr, false);
  if (!args.is_object()) return payload;
  bool changed = false;
  for (const char* key : {"path", "savePath", "localPath"}) {
    // A path that is not a string stays as it is, so arguments of the wrong type still reach the
    // command.
    if (auto it = args.find(key); it != args.end() && it->is_string()) {
      *it = inside(it->get<std::string>());
      changed = true;
    }
  }
  if (auto it = args.find("paths"); it != args.end() && it->is_array()) {
    for (auto& element : *it) {
      if (element.is_string()) element = inside(element.get<std::string>());
    }
    changed = true;
  }
  // An untouched payload keeps its original text, because writing out the parsed value would lose
  // odd spacing and duplicate keys.
  return changed ? desktop::to_compact_json(args) : payload;
}

struct World {
  testing::SimPlayer player;
  // Holds a pointer to the player, so it must be declared after it: built later, destroyed first.
  desktop::testing::CommandHarness harness{&player};

  World() {
    (void)scratch();
    player.add_file(0, desktop::testing::file_info("Song"), core::Bytes(3000, 0x55));
    player.add_file(1, desktop::testing::file_info("周杰伦 - 晴天"), core::Bytes(100, 0x11));
    // The "sends nothing" checks read this log and would prove nothing if it were not recorded.
    player.set_wire_logging(true);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  auto& harness = world.harness;
  // An earlier input may have closed the device. A failed connect is ignored, and the command then
  // runs without a connection.
  if (harness.invoke("is_connected").json != "true") (void)harness.connect();

  fuzz::Input input(data, size);
  const std::uint8_t pick = input.byte();
  // Bytes 0 to 42 pick from the table; 43 to 255 take the next line as the name, which also tries
  // unknown ones. The name must be read before rest_text(), since line() moves the position. Empty
  // input reads as byte 0 and calls list_usb_devices with an empty payload.
  const std::string name = pick < kCommands.size() ? kCommands[pick] : input.line();
  const std::string payload = confined(input.rest_text());

  world.player.clear_wire_log();
  const auto answer = harness.invoke(name, payload);
  // This marker is not JSON itself, so it has to be handled before the JSON check.
  if (answer.json == "<declined>") {
    fuzz::check(world.player.wire_log().empty(), "a declined name sends nothing");
    return 0;
  }
  fuzz::check(Json::accept(answer.json), "every answer is JSON");
  if (!answer.ok) {
    const Json text = Json::parse(answer.json, nullptr, false);
    // Only argument errors must leave the player alone; other errors may come after traffic with
    // it.
    if (text.is_string() && text.get<std::string>().starts_with("invalid args `")) {
      fuzz::check(world.player.wire_log().empty(), "an argument error sends nothing");
    }
  }
  return 0;
}
