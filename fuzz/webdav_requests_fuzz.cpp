// Any method, target, depth and body through the WebDAV request entry, against a simulated
// player behind the device lock. Every request is answered with an HTTP status.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "testing/memory_device_lock.h"
#include "testing/sim_player.h"
#include "testing/sim_transport.h"
#include "webdav/dav_share.h"
#include "webdav/request_dispatcher.h"

using namespace vexan;

namespace {

struct World {
  testing::SimPlayer player;
  testing::MemoryDeviceLock device{std::make_unique<testing::SimTransport>(player)};
  World() {
    player.add_file(0, testing::SimFileInfo{.name = "a.mp3"}, core::Bytes(3000, 0x55));
    player.add_file(1, testing::SimFileInfo{.name = "周杰伦.mp3"}, core::Bytes(100, 0x11));
    player.set_wire_logging(false);
  }
};

constexpr const char* kMethods[] = {"OPTIONS", "PROPFIND",  "GET",  "HEAD",   "PUT",
                                    "DELETE",  "MKCOL",     "MOVE", "COPY",   "LOCK",
                                    "UNLOCK",  "PROPPATCH", "POST", "options"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  // Every input starts from a cold listing and no locks: a cache may not hide a handler from
  // the fuzzer.
  webdav::DavShare share;

  fuzz::Input input(data, size);
  const std::uint8_t pick = input.byte();
  constexpr std::size_t kCount = sizeof(kMethods) / sizeof(kMethods[0]);
  const std::string method = pick < kCount ? kMethods[pick] : input.line();
  const std::string url = input.line();
  const std::string depth = input.line();
  const auto body = input.rest();

  const webdav::DavResponse response = webdav::handle_request(
      {.method = method, .url = url, .depth = depth, .body = body}, world.device, share);
  fuzz::check(response.status >= 100 && response.status <= 599, "an HTTP status answers");
  for (const auto& [name, value] : response.headers) {
    fuzz::check(name.find_first_of("\r\n") == std::string::npos &&
                    value.find_first_of("\r\n") == std::string::npos,
                "no header carries a line break");
  }
  return 0;
}
