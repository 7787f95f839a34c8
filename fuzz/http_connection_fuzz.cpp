// Raw request bytes from a client over a loopback socket, served by the WebDAV server's
// connection handler against a simulated player. Whatever is sent, the handler ends and what
// it writes back is HTTP.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.h"
#include "testing/loopback_address.h"
#include "testing/memory_device_lock.h"
#include "testing/sim_player.h"
#include "testing/sim_transport.h"
#include "webdav/http_connection_impl.h"
#include "webdav/http_server.h"

using namespace vexan;

namespace {

struct World {
  testing::SimPlayer player;
  std::unique_ptr<webdav::HttpServer> server;
  webdav::RequestShares shares;

  World() {
    player.add_file(0, testing::SimFileInfo{.name = "a.mp3"}, core::Bytes(3000, 0x55));
    player.set_wire_logging(false);
    auto listening = webdav::HttpServer::listen("127.0.0.1:0");
    fuzz::check(std::holds_alternative<std::unique_ptr<webdav::HttpServer>>(listening),
                "the loopback listener starts");
    server = std::move(std::get<std::unique_ptr<webdav::HttpServer>>(listening));
    shares.device = std::make_shared<testing::MemoryDeviceLock>(
        std::make_unique<testing::SimTransport>(player));
    shares.share = std::make_shared<webdav::DavShare>();
    shares.stop_flag = std::make_shared<const std::atomic<bool>>(false);
    shares.port = server->port();
  }
};

// A client that has sent everything and closed its sending side.
class Client {
 public:
  explicit Client(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    const sockaddr_in address = testing::loopback_address(port);
    fuzz::check(connected(address), "the client connects");
  }
  // Closed with a reset, so that thousands of runs leave no ports waiting in TIME_WAIT.
  ~Client() {
    const linger reset{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd_);
  }

  // libFuzzer's watchdog signal may interrupt a blocking call; a connect then goes on alone.
  bool connected(const sockaddr_in& address) {
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      return true;
    }
    if (errno != EINTR) return false;
    pollfd writable{fd_, POLLOUT, 0};
    while (::poll(&writable, 1, 5000) < 0 && errno == EINTR) {
    }
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }

  void send_all(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      const ssize_t sent = ::send(fd_, data, size, MSG_NOSIGNAL);
      if (sent < 0 && errno == EINTR) continue;
      if (sent <= 0) break;
      data += sent;
      size -= static_cast<std::size_t>(sent);
    }
    ::shutdown(fd_, SHUT_WR);
  }

  std::string receive_all() {
    std::string text;
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }

 private:
  int fd_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  Client client(world.shares.port);
  client.send_all(data, size);
  auto accepted = world.server->accept_for(std::chrono::seconds(1));
  fuzz::check(accepted.connection != nullptr, "the connection is accepted");
  webdav::serve_connection(std::move(accepted.connection), world.shares);
  const std::string answer = client.receive_all();
  fuzz::check(answer.empty() || answer.starts_with("HTTP/1."), "every answer is HTTP");
  return 0;
}
