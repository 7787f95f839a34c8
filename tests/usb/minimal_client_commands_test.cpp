// The benchmarks' minimal libusb client is a floor only while it sends what vexan sends: its
// requests on the emulated bus are held against those of vexan's own commands for the same
// work on the same player.
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/mp3/encoded_song_fixture.h"
#include "desktop/command_host.h"
#include "testing/command_harness.h"
#include "testing/fake_time.h"
#include "testing/sim_player.h"
#include "testing/usb/emulated_usb_bus.h"
#include "testing/usb/seeded_player.h"
#include "testing/wire_summary.h"
#include "transport_usb/libusb_bus.h"

namespace vexan::testing::usb {
namespace {

using core::testing::command_output;
using core::testing::shell_quoted;
using desktop::testing::Answer;

// The handshake sends the host's clock, which differs between the two runs.
std::vector<std::string> without_clock(std::vector<std::string> lines) {
  for (std::string& line : lines) {
    if (line.starts_with("control_in 0x7b ")) line = "control_in 0x7b <host time>";
  }
  return lines;
}

std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class MinimalClientOverUsb : public core::testing::EncodedSongFixture {
 protected:
  // The wire of vexan's commands on an in-process emulated bus holding `player_`.
  std::vector<std::string> vexan_wire(
      const std::vector<std::pair<std::string, std::string>>& calls) {
    bus_.add_player(player_);
    desktop::CommandHost host(shell_, vexan::usb::make_libusb_bus(sleeper_),
                              desktop::CommandHostOptions{.clock = &clock_, .sleeper = &sleeper_});
    for (const auto& [name, args] : calls) {
      auto answer = std::make_shared<std::promise<Answer>>();
      auto future = answer->get_future();
      EXPECT_TRUE(host.dispatch_command(name, args, [answer](bool ok, std::string json) {
        answer->set_value({ok, std::move(json)});
      }));
      const Answer got = future.get();
      EXPECT_TRUE(got.ok) << name << ": " << got.json;
    }
    return without_clock(wire_summary(player_.wire_log()));
  }

  // The client run under vexan_sim_usb with `options`; its standard output, and the player's
  // wire and what it holds afterwards.
  struct ClientRun {
    std::optional<std::string> output;
    std::vector<std::string> wire;
    nlohmann::ordered_json report;
  };
  ClientRun run_client(const std::string& options, const std::string& arguments) {
    const auto wire = dir_ / "wire.txt";
    const auto report = dir_ / "report.json";
    ClientRun run;
    run.output =
        command_output(fmt::format("{} {} --wire-log {} --report {} -- {} {}", VEXAN_SIM_USB,
                                   options, shell_quoted(wire.string()),
                                   shell_quoted(report.string()), VEXAN_MINIMAL_CLIENT, arguments));
    run.wire = without_clock(read_lines(wire));
    std::ifstream in(report);
    if (in) run.report = nlohmann::ordered_json::parse(in, nullptr, false);
    return run;
  }

  // Runs the client in `mode` on the demo player and holds what it sent against `calls` of
  // vexan's commands; its figures name both units, with `total` above the first unit's walk.
  void expect_client_sends(const std::string& mode, const std::string& total,
                           const std::vector<std::pair<std::string, std::string>>& calls) {
    seed_demo_player(player_);
    const auto expected = vexan_wire(calls);

    const ClientRun client = run_client("", mode);

    ASSERT_TRUE(client.output) << "minimal_client " << mode << " failed";
    const auto answer = nlohmann::json::parse(*client.output);
    EXPECT_EQ(answer["units"][0]["unit"], 0);
    EXPECT_EQ(answer["units"][0]["files"], 4);  // three songs and a playlist
    EXPECT_EQ(answer["units"][1]["unit"], 1);
    EXPECT_EQ(answer["units"][1]["files"], 2);
    EXPECT_GE(answer[total].get<double>(), answer["units"][0]["ms"].get<double>());
    EXPECT_EQ(client.wire, expected);
  }

  SimPlayer player_;
  EmulatedUsbBus bus_;
  CountingSleeper sleeper_;
  const FixedClock clock_ = FixedClock::at_unix_seconds(1'700'000'000);
  desktop::testing::RecordingShell shell_;
};

// The listing calls that both "walk" and "connect" stand for.
const std::pair<std::string, std::string> kListUnit0[] = {{"list_songs", R"({"memUnit":0})"},
                                                          {"list_playlists", R"({"memUnit":0})"}};
const std::pair<std::string, std::string> kListUnit1[] = {{"list_songs", R"({"memUnit":1})"},
                                                          {"list_playlists", R"({"memUnit":1})"}};

TEST_F(MinimalClientOverUsb, WalkSendsWhatConnectingAndListingBothUnitsSends) {
  expect_client_sends(
      "walk", "walk_ms",
      {{"open_device", "{}"}, kListUnit0[0], kListUnit0[1], kListUnit1[0], kListUnit1[1]});
}

// What connecting and showing the songs page sends: each unit's storage read before its walk.
TEST_F(MinimalClientOverUsb, ConnectSendsWhatConnectingAndShowingTheSongsPageSends) {
  expect_client_sends("connect", "connect_ms",
                      {{"open_device", "{}"},
                       {"get_storage", R"({"memUnit":0})"},
                       kListUnit0[0],
                       kListUnit0[1],
                       {"get_storage", R"({"memUnit":1})"},
                       kListUnit1[0],
                       kListUnit1[1]});
}

TEST_F(MinimalClientOverUsb, UploadSendsWhatUploadSongSendsAndStoresTheSameSong) {
  const auto song = encode_with("Floor Song",
                                "--cbr -b 128 --id3v2-only --tt 'Tagged Title' "
                                "--ta 'Rio Band' --tl 'First Album'");
  const auto expected = vexan_wire(
      {{"open_device", "{}"},
       {"upload_song", nlohmann::json({{"path", song.string()}, {"memUnit", 0}}).dump()}});
  const auto vexan_held = player_report(player_);
  ASSERT_EQ(vexan_held["units"][0]["files"].size(), 1u);
  ASSERT_EQ(vexan_held["units"][0]["files"][0]["title"], "Tagged Title");

  const ClientRun client = run_client("--empty", "upload " + shell_quoted(song.string()));

  ASSERT_TRUE(client.output) << "minimal_client upload failed";
  const auto answer = nlohmann::json::parse(*client.output);
  // The tag stays on the computer: only the audio after it is sent.
  EXPECT_EQ(answer["bytes"], vexan_held["units"][0]["files"][0]["data_length"]);
  EXPECT_LT(answer["bytes"].get<std::size_t>(), std::filesystem::file_size(song));
  EXPECT_GE(answer["upload_ms"].get<double>(), 0.0);
  EXPECT_EQ(client.wire, expected);
  EXPECT_EQ(client.report, vexan_held);
}

TEST_F(MinimalClientOverUsb, BadUseAndFailuresEndWithOneLineAndCodeOne) {
  const std::string cases[] = {
      "",
      "walk units",
      "upload",
      "copy a.mp3",
      "upload " + shell_quoted((dir_ / "missing.mp3").string()),
      "upload " + shell_quoted(dir_.string()),
  };
  for (const std::string& arguments : cases) {
    SCOPED_TRACE(arguments);
    // Standard error only, then the exit code on a line of its own.
    const auto output = command_output(fmt::format("{} --empty -- {} {} 2>&1 >/dev/null; echo $?",
                                                   VEXAN_SIM_USB, VEXAN_MINIMAL_CLIENT, arguments));
    ASSERT_TRUE(output);
    EXPECT_THAT(*output, ::testing::MatchesRegex(
                             "(vexan_sim_usb: [^\n]*\n)?(minimal_client: |usage: )[^\n]+\n1\n"));
  }
}

}  // namespace
}  // namespace vexan::testing::usb
