#pragma once

// What the programs run against the emulated bus share: their timings and their failure line.

#include <chrono>
#include <cstdio>
#include <string_view>

namespace vexan::testing::usb {

using ProgramClock = std::chrono::steady_clock;

inline double ms_since(ProgramClock::time_point started) {
  return std::chrono::duration<double, std::milli>(ProgramClock::now() - started).count();
}

// Prints "<program>: <text>" on stderr; answers the exit code of a failed run.
inline int fail(std::string_view program, std::string_view text) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program.size()), program.data(),
               static_cast<int>(text.size()), text.data());
  return 1;
}

}  // namespace vexan::testing::usb
