// Requests per second of a Depth-1 PROPFIND of a storage folder of 1000 songs answered from
// the listing cache, over keep-alive connections from 1 and 8 clients at once. A file manager
// that shows the mapped drive asks for the same folder listing again and again; the target is
// at least 1000 answers a second with 8 clients.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "core/log.h"
#include "testing/fake_time.h"
#include "testing/loopback_address.h"
#include "testing/memory_device_lock.h"
#include "testing/sim_player.h"
#include "testing/sim_transport.h"
#include "webdav/webdav_server.h"

namespace vexan::webdav {
namespace {

constexpr int kSongs = 1000;
constexpr std::string_view kFolder = "/%E6%AD%8C%E6%9B%B2/%E5%86%85%E7%BD%AE%E5%AD%98%E5%82%A8/";

// One keep-alive client on a raw socket; each call sends the PROPFIND and reads its whole
// chunked answer.
class Client {
 public:
  explicit Client(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    const sockaddr_in address = vexan::testing::loopback_address(port);
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ok_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    request_ = fmt::format("PROPFIND {} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nDepth: 1\r\n\r\n",
                           kFolder, port);
  }
  ~Client() { ::close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // The bytes of the answer, or 0 on failure.
  std::size_t exchange() {
    if (!ok_ || ::send(fd_, request_.data(), request_.size(), MSG_NOSIGNAL) < 0) return 0;
    std::string answer;
    char chunk[1 << 16];
    while (!answer.ends_with("\r\n0\r\n\r\n")) {
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return 0;
      answer.append(chunk, static_cast<std::size_t>(n));
    }
    return answer.size();
  }

 private:
  int fd_;
  bool ok_ = false;
  std::string request_;
};

struct Share {
  Share() {
    core::log::set_filter("warn");
    player.set_wire_logging(false);
    for (int i = 0; i < kSongs; ++i) {
      player.add_file(0, {.name = fmt::format("D:\\song {:04}.mp3", i)}, core::Bytes(16, 0));
    }
    port = static_cast<std::uint16_t>(
        std::stoi(server.start(device).value().substr(std::string("http://127.0.0.1:").size())));
    Client primer(port);
    primer.exchange();
  }

  testing::SimPlayer player;
  std::shared_ptr<vexan::testing::MemoryDeviceLock> device =
      std::make_shared<vexan::testing::MemoryDeviceLock>(
          std::make_unique<vexan::testing::SimTransport>(player));
  // Never moved, so that the primed listing stays fresh however long the benchmark runs.
  vexan::testing::ManualMonotonicClock clock;
  WebDavServer server{{.address = "127.0.0.1:0", .clock = &clock}};
  std::uint16_t port = 0;
};

Share& share() {
  static Share instance;
  return instance;
}

void BM_CachedFolderPropfind(benchmark::State& state) {
  Client client(share().port);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::size_t got = client.exchange();
    if (got == 0) {
      state.SkipWithError("exchange failed");
      break;
    }
    bytes += got;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_CachedFolderPropfind)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace vexan::webdav
