#include <cstdio>

#include <gmock/gmock.h>

#include "core/core_error.h"
#include "testing/usb/emulated_usb_bus.h"

// Tests of the emulated bus need umockdev's preload library in this process; started without
// it, the program restarts itself with it.
int main(int argc, char** argv) {
  const vexan::core::Status preloaded = vexan::testing::usb::reexec_under_umockdev(argv);
  if (!preloaded) {
    std::fprintf(stderr, "%s\n", vexan::core::core_error_to_string(preloaded.error()).c_str());
    return 1;
  }
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
