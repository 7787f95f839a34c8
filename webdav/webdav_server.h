#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "core/result.h"
#include "core/time.h"
#include "webdav/body_budget.h"
#include "webdav/body_pace.h"
#include "webdav/dav_share.h"
#include "webdav/device_access.h"
#include "webdav/webdav_status.h"

namespace vexan::webdav {

// The server's listening address: loopback only.
inline constexpr std::string_view kWebDavAddr = "127.0.0.1:8765";

// The one WebDAV server object of the program: the stop flag, the listing cache, the accept
// thread and the status the page shows. Created stopped; nothing is bound until start.
class WebDavServer {
 public:
  struct Options {
    // "127.0.0.1:<port>"; tests use port 0 for a free one.
    std::string address = std::string(kWebDavAddr);
    const core::MonotonicClock* clock = &core::steady_clock();
    // How long a connection may sit idle or trickle a request's header before it is closed.
    std::chrono::milliseconds idle_limit{15'000};
    // The least rate at which a request body must arrive, or its connection is closed.
    BodyPaceLimit body_pace{};
    // The bytes held for all request bodies at once; a body that would pass it is refused.
    std::uint64_t body_budget_cap = kBodyBudgetCap;
    // Hands freed memory back to the system after a large body.
    std::function<void()> return_memory = core::return_freed_memory;
  };

  WebDavServer() : WebDavServer(Options{}) {}
  explicit WebDavServer(Options options);
  // Stops the server, so that no accept thread outlives the object.
  ~WebDavServer();
  WebDavServer(const WebDavServer&) = delete;
  WebDavServer& operator=(const WebDavServer&) = delete;

  // Binds and starts the accept thread; the URL, or the error text for the page.
  core::Result<std::string> start(std::shared_ptr<core::DeviceLock> device);
  // Raises the stop flag and waits for the accept thread. Never fails.
  void stop();
  WebDavStatus status() const;
  void set_status(WebDavStatus status);

  ListingCache& cache() const { return share_->cache; }
  DavShare& share() const { return *share_; }

 private:
  struct AcceptThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };

  const std::string address_;
  const std::chrono::milliseconds idle_limit_;
  const BodyPaceLimit body_pace_;
  // Shared by every run, so that bodies still held by an earlier run's connections count.
  const std::shared_ptr<BodyBudget> body_budget_;
  // Each run gets a flag of its own, so that connections of an earlier run still see theirs.
  std::shared_ptr<std::atomic<bool>> stop_flag_;
  std::shared_ptr<DavShare> share_;
  std::mutex server_thread_mutex_;
  std::optional<AcceptThread> server_thread_;
  mutable std::mutex status_mutex_;
  WebDavStatus status_slot_;
};

}  // namespace vexan::webdav
