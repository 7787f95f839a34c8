#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string_view>

#include <spdlog/logger.h>

#include "webdav/http_server.h"

namespace vexan::webdav {

// How long the accept thread waits after a failed accept before it tries again, unless a
// connection ends first.
inline constexpr std::chrono::milliseconds kAcceptRetryPause{100};

// Logs failed accepts at most once a second, with the number of failures since the last
// record, so that a failure that repeats cannot flood the log.
class AcceptFailureLog {
 public:
  explicit AcceptFailureLog(spdlog::logger& log) : log_(log) {}
  void record(std::string_view error, std::chrono::steady_clock::time_point now);

 private:
  spdlog::logger& log_;
  bool logged_once_ = false;
  std::chrono::steady_clock::time_point last_logged_{};
  long long unlogged_ = 0;
};

// The body of the accept thread: hands each connection to a detached thread of its own
// until it sees the stop flag, which it reads once per turn (a turn waits at most a second).
void serve_loop(std::unique_ptr<HttpServer> server, RequestShares shares);

// Names the calling thread (cut to what the system allows).
void set_current_thread_name(const char* name);

}  // namespace vexan::webdav
