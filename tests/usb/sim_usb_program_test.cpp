/*
 * Runs the `VEXAN_SIM_USB` program from a shell, as a user would, and judges it by its exit code,
 * its output and the files it writes. Its own options stand before `--`, the command it starts
 * against the emulated bus after it. `run` returns only when the program has ended, so a report or
 * wire log can be read straight afterwards. The probe prints JSON on standard output, which is
 * parsed whole; standard error is therefore kept out of it.
 */
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vexan::testing::usb {
namespace {

using ::testing::HasSubstr;

struct ProgramRun {
  // Stays -1, a value no exit code can have, when `popen` fails.
  int exit_code = -1;
  std::string output;
};

// Runs a shell command line and collects its standard output.
ProgramRun run(const std::string& command) {
  ProgramRun result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  // The pipe is read to its end before this wait, so a command with much output cannot block on a
  // full pipe. The status is in the format of `wait`: after `exit 3` it has to be unpacked to give
  // 3, and a shell ended by a signal gives -1.
  const int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The names are fixed, so two tests must not use the same one.
std::filesystem::path temp_file(const char* name) {
  return std::filesystem::path(::testing::TempDir()) / name;
}

TEST(SimUsbProgram, ProbeSeesTheSeededPlayerOnBothUnits) {
  const auto report = temp_file("sim_usb_report.json");
  const ProgramRun probe = run(fmt::format("{} --report {} -- {} 2>/dev/null", VEXAN_SIM_USB,
                                           report.string(), VEXAN_USB_PROBE));

  ASSERT_EQ(probe.exit_code, 0) << probe.output;
  const auto seen = nlohmann::json::parse(probe.output);
  EXPECT_EQ(seen["devices"][0]["vid"], 0x045A);
  EXPECT_EQ(seen["units"][0]["titles"][0], "Morning Light");
  EXPECT_EQ(seen["units"][1]["titles"][0], "SD Song One");

  std::ifstream file(report);
  const auto held = nlohmann::json::parse(file);
  EXPECT_EQ(held["units"][0]["files"].size(), 4u);
  EXPECT_EQ(held["units"][0]["files"][3]["type"], "playlist");
  EXPECT_EQ(held["units"][1]["files"].size(), 2u);
  EXPECT_EQ(held["aborts"], 1);  // the open's own, which leaves any earlier exchange
  std::filesystem::remove(report);
}

TEST(SimUsbProgram, WireLogHoldsTheHandshake) {
  const auto wire = temp_file("sim_usb_wire.txt");
  ASSERT_EQ(run(fmt::format("{} --empty --wire-log {} -- {} >/dev/null 2>&1", VEXAN_SIM_USB,
                            wire.string(), VEXAN_USB_PROBE))
                .exit_code,
            0);
  std::ifstream file(wire);
  // The handshake first reads what may be queued (nothing here), sends the abort, then begins.
  std::vector<std::string> lines(4);
  // A log of fewer than four lines leaves the remaining strings empty, so the comparisons below
  // fail instead of reading out of range.
  for (std::string& line : lines) std::getline(file, line);
  EXPECT_EQ(lines[0], "bulk_in 16384 failed");
  EXPECT_EQ(lines[1], "bulk_out CRIOABRT");
  EXPECT_EQ(lines[2], "control_in 0x60 0 0");
  // Only the start of the line can be compared, since the value after it is the host's clock.
  EXPECT_THAT(lines[3], ::testing::StartsWith("control_in 0x7b "));
  std::filesystem::remove(wire);
}

// The single quotes keep the outer shell from expanding the variable, so `echo` shows what the
// started command was given. `env -u` first drops any value that the test run itself inherited;
// the second run sets one, which has to win over the default.
TEST(SimUsbProgram, TheCommandPlaysIntoTheDummyAudioOutputUnlessToldOtherwise) {
  // A real audio driver's descriptors overflow umockdev's table, so the program started as
  // the README gives it ended within seconds.
  EXPECT_EQ(run(fmt::format("env -u SDL_AUDIODRIVER {} --empty -- sh -c 'echo $SDL_AUDIODRIVER' "
                            "2>/dev/null",
                            VEXAN_SIM_USB))
                .output,
            "dummy\n");
  EXPECT_EQ(run(fmt::format("SDL_AUDIODRIVER=disk {} --empty -- sh -c 'echo $SDL_AUDIODRIVER' "
                            "2>/dev/null",
                            VEXAN_SIM_USB))
                .output,
            "disk\n");
}

TEST(SimUsbProgram, PassesTheExitCodeOnAndRefusesBadUse) {
  EXPECT_EQ(run(fmt::format("{} --empty -- sh -c 'exit 3' 2>/dev/null", VEXAN_SIM_USB)).exit_code,
            3);
  EXPECT_EQ(run(fmt::format("{} --no-sd-card -- {} 2>/dev/null", VEXAN_SIM_USB, VEXAN_USB_PROBE))
                .exit_code,
            0);
  // Code 2 stands for bad use of the program itself, here a missing command and an unknown option.
  // 127 is what shells answer for a command they cannot find.
  EXPECT_EQ(run(fmt::format("{} 2>/dev/null", VEXAN_SIM_USB)).exit_code, 2);
  EXPECT_EQ(run(fmt::format("{} --bogus -- true 2>/dev/null", VEXAN_SIM_USB)).exit_code, 2);
  EXPECT_EQ(run(fmt::format("{} -- /nonexistent/command 2>/dev/null", VEXAN_SIM_USB)).exit_code,
            127);
}

TEST(SimUsbProgram, SignalsUnplugAndReplugThePlayer) {
  // The command signals its parent, then probes: after the unplug no player is found, after
  // the replug the same contents are there again.
  const std::string script = fmt::format(
      "kill -USR1 $PPID; sleep 0.3; {0} > /dev/null && exit 10; "
      "kill -USR2 $PPID; sleep 0.3; {0}",
      VEXAN_USB_PROBE);
  // Exit code 0 proves both halves: a probe that still succeeds after the unplug ends the script
  // with 10, and otherwise the code is that of the second probe. The first probe's output is
  // dropped, so the answer holds a single JSON document. The script stands in single quotes, so
  // `$PPID` is expanded by the inner shell and names that shell's parent; it must not contain a
  // single quote itself.
  const ProgramRun probe = run(fmt::format("{} -- sh -c '{}' 2>/dev/null", VEXAN_SIM_USB, script));

  ASSERT_EQ(probe.exit_code, 0) << probe.output;
  const auto seen = nlohmann::json::parse(probe.output);
  EXPECT_EQ(seen["devices"].size(), 1u);
  EXPECT_EQ(seen["devices"][0]["address"], 3);  // a new address, as a real replug gets
  EXPECT_EQ(seen["units"][0]["titles"][0], "Morning Light");
}

TEST(SimUsbProgram, RunningCommandHearsTheUnplugAndTheReplug) {
  const std::string script = fmt::format(
      "p=$PPID; (sleep 0.5; kill -USR1 $p; sleep 0.5; kill -USR2 $p) & exec {} --follow 1,0,1",
      VEXAN_USB_PROBE);
  // `exec` puts the probe in the place of the inner shell, so the exit code is the probe's own,
  // while the subshell in the background sends the signals to the parent saved in `p`. The pauses
  // of half a second give the probe time to see each state before the next change.
  const ProgramRun follow = run(fmt::format("{} -- sh -c '{}' 2>/dev/null", VEXAN_SIM_USB, script));
  EXPECT_EQ(follow.exit_code, 0);
  EXPECT_EQ(follow.output, "listed 1\nlisted 0\nlisted 1\n");
}

TEST(SimUsbProgram, NoSdCardShowsInTheProbe) {
  const ProgramRun probe =
      run(fmt::format("{} --no-sd-card -- {} 2>/dev/null", VEXAN_SIM_USB, VEXAN_USB_PROBE));
  ASSERT_EQ(probe.exit_code, 0);
  EXPECT_EQ(nlohmann::json::parse(probe.output)["units"][1]["present"], false);
}

}  // namespace
}  // namespace vexan::testing::usb
