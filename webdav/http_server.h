#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "webdav/body_budget.h"
#include "webdav/body_pace.h"
#include "webdav/connection_count.h"
#include "webdav/dav_share.h"
#include "webdav/device_access.h"

namespace vexan::webdav {

// What a connection thread shares with the server: the device lock, the listing cache with
// the locks and placeholders, and the stop flag of the run that accepted it.
struct RequestShares {
  std::shared_ptr<core::DeviceLock> device;
  std::shared_ptr<DavShare> share;
  std::shared_ptr<const std::atomic<bool>> stop_flag;
  std::uint16_t port = 0;  // the bound port, for the Host check
  // How long a connection may wait for a request's header, or for more of its body.
  std::chrono::milliseconds idle_limit{15'000};
  // The least rate at which a request body must arrive.
  BodyPaceLimit body_pace{};
  // The bytes held for all request bodies at once.
  std::shared_ptr<BodyBudget> body_budget = std::make_shared<BodyBudget>();
  // Connections served at once; the accept thread counts them and refuses more.
  std::shared_ptr<ConnectionCount> open_connections = std::make_shared<ConnectionCount>();
};

// At most this many connections are served at once; the next is answered 503 and closed.
inline constexpr int kMaxConnections = 64;

// One accepted client connection; served by serve_connection on a thread of its own.
class HttpConnection;

struct AcceptOutcome {
  std::unique_ptr<HttpConnection> connection;  // null when none came or on error
  std::string error;                           // set when waiting failed
};

// The listening socket on the loopback interface.
class HttpServer {
 public:
  // Binds "127.0.0.1:<port>" (port 0 picks a free one). Any other host is refused: the share
  // is served on the loopback interface only. The error is the system's text.
  static std::variant<std::unique_ptr<HttpServer>, std::string> listen(std::string_view address);

  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t port() const;
  // The next connection within `timeout`, nothing, or the error of the wait.
  AcceptOutcome accept_for(std::chrono::milliseconds timeout);

 private:
  struct Impl;
  explicit HttpServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Serves the requests of one connection in order until the client closes it, it stays idle
// too long, or the run's stop flag is raised while no request is under way.
void serve_connection(std::unique_ptr<HttpConnection> connection, const RequestShares& shares);

// Answers a connection the server has no room for with 503 and closes it, without waiting.
void refuse_connection(std::unique_ptr<HttpConnection> connection);

}  // namespace vexan::webdav
