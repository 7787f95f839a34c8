#include "webdav/serve_loop.h"

#include <pthread.h>

#include <string>
#include <thread>

#include "core/log.h"
#include "webdav/http_connection_impl.h"

namespace vexan::webdav {

void set_current_thread_name(const char* name) {
  // Linux allows 15 bytes and a terminating zero.
  const std::string cut = std::string(name).substr(0, 15);
  pthread_setname_np(pthread_self(), cut.c_str());
}

void AcceptFailureLog::record(std::string_view error, std::chrono::steady_clock::time_point now) {
  ++unlogged_;
  if (logged_once_ && now - last_logged_ < std::chrono::seconds(1)) return;
  if (unlogged_ == 1) {
    log_.warn("WebDAV 服务器 recv 错误: {}", error);
  } else {
    log_.warn("WebDAV 服务器 recv 错误: {}（1 秒内共 {} 次）", error, unlogged_);
  }
  logged_once_ = true;
  last_logged_ = now;
  unlogged_ = 0;
}

void serve_loop(std::unique_ptr<HttpServer> server, RequestShares shares) {
  const auto log = core::log::get("vexan_webdav");
  log->info("WebDAV 服务器启动于 http://127.0.0.1:{}", server->port());
  AcceptFailureLog failures(*log);
  for (;;) {
    if (shares.stop_flag->load()) {
      log->info("WebDAV 服务器收到停止信号");
      break;
    }
    AcceptOutcome outcome = server->accept_for(std::chrono::seconds(1));
    if (!outcome.error.empty()) {
      // Out of descriptors, say: trying again at once would only spin and flood the log. A
      // connection that ends frees its descriptors, so its end cuts the pause short.
      failures.record(outcome.error, std::chrono::steady_clock::now());
      shares.open_connections->wait_for_leave(kAcceptRetryPause);
      continue;
    }
    if (outcome.connection == nullptr) continue;
    if (shares.open_connections->load() >= kMaxConnections) {
      refuse_connection(std::move(outcome.connection));
      continue;
    }
    shares.open_connections->enter();
    try {
      std::thread([connection = std::move(outcome.connection), shares]() mutable {
        set_current_thread_name("vexan-webdav-req");
        try {
          serve_connection(std::move(connection), shares);
        } catch (...) {
          // Ends this connection only; the socket closes with it.
        }
        shares.open_connections->leave();
      }).detach();
    } catch (const std::system_error&) {
      // No thread for the connection: it is dropped, and the client sees it closed.
      shares.open_connections->leave();
    }
  }
  log->info("WebDAV 服务器线程退出");
}

}  // namespace vexan::webdav
