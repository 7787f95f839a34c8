// vexan_sim_webdav: the WebDAV share on a loopback port with a simulated player behind it, so
// that real WebDAV clients (curl, litmus, rclone, cadaver, gio) can be run against the server.
//
//   vexan_sim_webdav [--port N] [--idle-limit-ms N] [--songs N] [--memory-size BYTES]
//                    [--dump DIR] [--mount yes|twice] [--playlist NAME]
//                    [--body-rate BYTES_PER_S] [--body-window-ms N] [--body-cap BYTES]
//
// Prints the share's URL on a line of its own once it listens, then serves until SIGTERM or
// SIGINT. With --dump, every file the player holds is written to DIR on the way out as
// "<unit>-<slot>.data" with its name in "<unit>-<slot>.name", so that a test can compare
// what reached the player byte for byte. With --mount yes, the command "mount_webdav" runs
// once the share listens and its answer or error text follows the URL on a line of its own;
// with --mount twice it runs twice, one answer a line. SIGUSR1 breaks the USB link (every
// later device call fails) and empties the listing cache, as if its listings had aged out.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/log.h"
#include "core/playlist/playlist_reference.h"
#include "core/protocol/fidl.h"
#include "core/protocol/file_record.h"
#include "testing/memory_device_lock.h"
#include "testing/sim_player.h"
#include "testing/sim_transport.h"
#include "webdav/drive_mapping.h"
#include "webdav/process_runner.h"
#include "webdav/webdav_server.h"

namespace {

using vexan::testing::SimPlayer;

struct Options {
  unsigned port = 0;
  long idle_limit_ms = 15'000;
  int songs = 0;
  long long memory_size = -1;
  std::string dump;
  int mounts = 0;
  std::string playlist;
  vexan::webdav::BodyPaceLimit body_pace;
  std::uint64_t body_cap = vexan::webdav::kBodyBudgetCap;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (arg == "--port") {
      options.port = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
    } else if (arg == "--idle-limit-ms") {
      options.idle_limit_ms = std::strtol(value, nullptr, 10);
    } else if (arg == "--songs") {
      options.songs = static_cast<int>(std::strtol(value, nullptr, 10));
    } else if (arg == "--memory-size") {
      options.memory_size = std::strtoll(value, nullptr, 10);
    } else if (arg == "--playlist") {
      options.playlist = value;
    } else if (arg == "--dump") {
      options.dump = value;
    } else if (arg == "--body-rate") {
      options.body_pace.bytes_per_second = std::strtoull(value, nullptr, 10);
    } else if (arg == "--body-window-ms") {
      options.body_pace.window = std::chrono::milliseconds(std::strtol(value, nullptr, 10));
    } else if (arg == "--body-cap") {
      options.body_cap = std::strtoull(value, nullptr, 10);
    } else if (arg == "--mount") {
      const std::string_view mount = value;
      options.mounts = mount == "yes" ? 1 : mount == "twice" ? 2 : 0;
    } else {
      return false;
    }
  }
  return true;
}

void dump(const SimPlayer& player, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const std::uint8_t unit : {std::uint8_t{0}, std::uint8_t{1}}) {
    for (const auto& file : player.files(unit)) {
      const std::string stem = fmt::format("{}-{}", unit, file.slot);
      const auto record = vexan::core::parse_rio_file(file.record);
      std::ofstream(folder / (stem + ".name")) << (record ? record->name : std::string());
      std::ofstream(folder / (stem + ".data"), std::ios::binary)
          .write(reinterpret_cast<const char*>(file.data.data()),
                 static_cast<std::streamsize>(file.data.size()));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: vexan_sim_webdav [--port N] [--idle-limit-ms N] [--songs N] "
                 "[--memory-size BYTES] [--dump DIR] [--mount yes|twice] [--playlist NAME] "
                 "[--body-rate BYTES_PER_S] "
                 "[--body-window-ms N] [--body-cap BYTES]\n");
    return 2;
  }
  vexan::core::log::configure_from_environment();

  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGUSR1);
  // Blocked before any thread starts, so that only sigwait below receives them.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  SimPlayer player;
  player.set_wire_logging(false);
  if (options.memory_size >= 0) {
    player.set_memory_size(0, static_cast<std::uint32_t>(options.memory_size));
  }
  std::vector<vexan::core::FidlEntry> entries;
  for (int i = 0; i < options.songs; ++i) {
    const std::uint32_t file_no = player.add_file(0, {.name = fmt::format("D:\\song{:04}.mp3", i)},
                                                  vexan::core::Bytes(64, 0x55));
    entries.push_back({vexan::core::song_rio_num(file_no, 0), {0, 0, 0}});
  }
  // A playlist of internal memory that names every song made above.
  if (!options.playlist.empty()) {
    player.add_playlist(0, options.playlist, vexan::core::serialize_fidl(entries));
  }
  auto device = std::make_shared<vexan::testing::MemoryDeviceLock>(
      std::make_unique<vexan::testing::SimTransport>(player));
  // The units' walks are kept beside the lock, as the command layer's device state keeps them.
  device->keep_walks(vexan::core::steady_clock());
  vexan::webdav::WebDavServer server{
      {.address = fmt::format("127.0.0.1:{}", options.port),
       .idle_limit = std::chrono::milliseconds(options.idle_limit_ms),
       .body_pace = options.body_pace,
       .body_budget_cap = options.body_cap}};
  const auto started = server.start(device);
  if (!started) {
    std::fprintf(stderr, "%s\n", started.error().display().c_str());
    return 1;
  }
  std::printf("%s\n", started->c_str());
  std::fflush(stdout);
  for (int i = 0; i < options.mounts; ++i) {
    vexan::webdav::SystemProcessRunner runner;
    const auto mounted = vexan::webdav::mount_webdav_share(runner);
    // One line, so that the reader's line protocol holds for any error output.
    std::string text = mounted ? *mounted : mounted.error().display();
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
  }

  int received = 0;
  while (sigwait(&stop_signals, &received) == 0 && received == SIGUSR1) {
    player.disconnect();
    server.cache().clear();
    device->walk_cache()->clear();
  }
  server.stop();
  if (!options.dump.empty()) dump(player, options.dump);
  return 0;
}
