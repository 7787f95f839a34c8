// vexan_sim_usb: runs one command against a simulated S-Series player on an emulated USB bus.
//
//   vexan_sim_usb [options] [--] COMMAND [ARGUMENTS...]
//
// The player is seeded with a few songs on both memory units (see --help), put on an emulated
// bus, and COMMAND is started with umockdev's preload library, so every libusb program it
// runs (the desktop binary, vexan_usb_probe, lsusb) sees the player as an attached device.
// The command inherits this program's environment: the testbed's UMOCKDEV_DIR and the preload
// library this program restarted itself with, and SDL_AUDIODRIVER=dummy where it is not set
// (the emulator has no room for a real audio driver's descriptors). The exit code is the
// command's. The player lives in this process until the command ends. SIGUSR1 pulls the player
// out; SIGUSR2 plugs it in again (a new device address, the same contents).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "core/core_error.h"
#include "testing/sim_player.h"
#include "testing/usb/emulated_usb_bus.h"
#include "testing/usb/seeded_player.h"
#include "testing/wire_summary.h"

extern char** environ;

namespace {

using vexan::testing::SimPlayer;
using namespace vexan::testing::usb;

constexpr const char* kUsage = R"(usage: vexan_sim_usb [options] [--] COMMAND [ARGUMENTS...]

Runs COMMAND with a simulated Rio S-Series player (045a:5005) attached on an emulated USB bus.

options:
  --empty             start with no files (default: three songs and a playlist on the
                      internal memory, two songs on the SD card)
  --songs DIR         also add every .mp3 file of DIR to the internal memory
  --sd-songs DIR      also add every .mp3 file of DIR to the SD card
  --no-sd-card        the player has no SD card
  --product ID        the product id in hex (default 5005)
  --keyboard          also attach a keyboard (046d:c31c) that its driver holds
  --report FILE       when COMMAND ends, write what the player holds as JSON to FILE
  --wire-log FILE     when COMMAND ends, write every call that reached the player to FILE,
                      one line each ("control_in 0x69 0 5", "bulk_in 64", ...)
  --help              this text

signals: SIGUSR1 unplugs the player, SIGUSR2 plugs it in again; SIGINT and SIGTERM are
passed on to COMMAND.
)";

struct Options {
  bool empty = false;
  bool no_sd_card = false;
  bool keyboard = false;
  std::uint16_t product_id = 0x5005;
  std::optional<std::string> songs;
  std::optional<std::string> sd_songs;
  std::optional<std::string> report;
  std::optional<std::string> wire_log;
  std::vector<char*> command;
};

int usage_error(std::string_view message) {
  std::fprintf(stderr, "vexan_sim_usb: %.*s\n%s", static_cast<int>(message.size()), message.data(),
               kUsage);
  return 2;
}

std::optional<Options> parse(int argc, char** argv, int& exit_code) {
  Options options;
  int i = 1;
  const auto value = [&](std::string_view flag) -> const char* {
    if (i + 1 >= argc) {
      exit_code = usage_error(fmt::format("{} needs a value", flag));
      return nullptr;
    }
    return argv[++i];
  };
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (!arg.starts_with("--")) break;
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      exit_code = 0;
      return std::nullopt;
    } else if (arg == "--empty") {
      options.empty = true;
    } else if (arg == "--no-sd-card") {
      options.no_sd_card = true;
    } else if (arg == "--keyboard") {
      options.keyboard = true;
    } else if (arg == "--songs" || arg == "--sd-songs" || arg == "--report" ||
               arg == "--wire-log" || arg == "--product") {
      const char* text = value(arg);
      if (text == nullptr) return std::nullopt;
      if (arg == "--songs") options.songs = text;
      if (arg == "--sd-songs") options.sd_songs = text;
      if (arg == "--report") options.report = text;
      if (arg == "--wire-log") options.wire_log = text;
      if (arg == "--product") {
        char* end = nullptr;
        const unsigned long id = std::strtoul(text, &end, 16);
        if (*text == '\0' || *end != '\0' || id > 0xFFFF) {
          exit_code = usage_error(fmt::format("bad product id: {}", text));
          return std::nullopt;
        }
        options.product_id = static_cast<std::uint16_t>(id);
      }
    } else {
      exit_code = usage_error(fmt::format("unknown option: {}", arg));
      return std::nullopt;
    }
  }
  for (; i < argc; ++i) options.command.push_back(argv[i]);
  if (options.command.empty()) {
    exit_code = usage_error("no command given");
    return std::nullopt;
  }
  options.command.push_back(nullptr);
  return options;
}

volatile sig_atomic_t child_pid = 0;
volatile sig_atomic_t unplug_requested = 0;
volatile sig_atomic_t replug_requested = 0;

void forward_signal(int signal) {
  if (child_pid > 0) kill(child_pid, signal);
}

void note_plug_request(int signal) {
  if (signal == SIGUSR1) unplug_requested = 1;
  if (signal == SIGUSR2) replug_requested = 1;
}

// Waits for the command to end, pulling the player out and plugging it in again on request.
// It looks every few milliseconds, so a request is never missed between two waits.
int wait_for(pid_t pid, EmulatedUsbBus& bus, SimPlayer& player,
             const EmulatedDeviceProfile& profile, EmulatedDevice* device) {
  int status = 0;
  while (true) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return status;
    if (ended < 0 && errno != EINTR) return -1;
    if (unplug_requested) {
      unplug_requested = 0;
      if (device != nullptr) {
        bus.unplug(*device);
        std::fprintf(stderr, "vexan_sim_usb: player unplugged from %s\n", device->devnode.c_str());
        device = nullptr;
      }
    }
    if (replug_requested) {
      replug_requested = 0;
      if (device == nullptr) {
        device = &bus.add_player(player, profile);
        std::fprintf(stderr, "vexan_sim_usb: player plugged in at %s\n", device->devnode.c_str());
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int run(const Options& options) {
  SimPlayer player;
  if (!options.empty) seed_demo_player(player);
  for (const auto& [unit, folder] : {std::pair{0, options.songs}, std::pair{1, options.sd_songs}}) {
    if (!folder) continue;
    const vexan::core::Status seeded =
        seed_from_folder(player, static_cast<std::uint8_t>(unit), *folder);
    if (!seeded) {
      std::fprintf(stderr, "vexan_sim_usb: %s\n",
                   vexan::core::core_error_to_string(seeded.error()).c_str());
      return 2;
    }
  }
  if (options.no_sd_card) player.remove_sd_card();

  EmulatedUsbBus bus;
  EmulatedDeviceProfile profile;
  profile.product_id = options.product_id;
  EmulatedDevice& device = bus.add_player(player, profile);
  if (options.keyboard) {
    bus.add_device({.vendor_id = 0x046D,
                    .product_id = 0xC31C,
                    .product = "USB Keyboard",
                    .manufacturer = "Logitech",
                    .driver_bound = true});
  }
  std::fprintf(stderr, "vexan_sim_usb: player %04x:%04x at %s (testbed %s)\n", profile.vendor_id,
               profile.product_id, device.devnode.c_str(), bus.root_dir().c_str());

  struct sigaction action {};
  action.sa_handler = forward_signal;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  struct sigaction plug {};
  plug.sa_handler = note_plug_request;
  sigaction(SIGUSR1, &plug, nullptr);
  sigaction(SIGUSR2, &plug, nullptr);

  // SDL's real audio drivers open more descriptors than umockdev's table holds, which ends
  // the program within seconds; the preview plays into the dummy output unless told otherwise.
  setenv("SDL_AUDIODRIVER", "dummy", /*overwrite=*/0);
  pid_t pid = 0;
  const int spawned =
      posix_spawnp(&pid, options.command[0], nullptr, nullptr, options.command.data(), environ);
  if (spawned != 0) {
    std::fprintf(stderr, "vexan_sim_usb: cannot start %s: %s\n", options.command[0],
                 std::strerror(spawned));
    return 127;
  }
  child_pid = pid;
  const int status = wait_for(pid, bus, player, profile, &device);
  child_pid = 0;

  if (options.report) {
    std::ofstream out(*options.report);
    out << player_report(player).dump(2) << "\n";
    if (!out) std::fprintf(stderr, "vexan_sim_usb: cannot write %s\n", options.report->c_str());
  }
  if (options.wire_log) {
    std::ofstream out(*options.wire_log);
    for (const std::string& line : vexan::testing::wire_summary(player.wire_log())) {
      out << line << "\n";
    }
    if (!out) std::fprintf(stderr, "vexan_sim_usb: cannot write %s\n", options.wire_log->c_str());
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The testbed announces plugging and unplugging through udev, which has to see the testbed's
  // sysfs as the command does.
  if (const vexan::core::Status preloaded = reexec_under_umockdev(argv); !preloaded) {
    std::fprintf(stderr, "vexan_sim_usb: %s\n",
                 vexan::core::core_error_to_string(preloaded.error()).c_str());
    return 2;
  }
  int exit_code = 0;
  const auto options = parse(argc, argv, exit_code);
  if (!options) return exit_code;
  try {
    return run(*options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vexan_sim_usb: %s\n", error.what());
    return 2;
  }
}
