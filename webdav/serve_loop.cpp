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

void serve_loop(std::unique_ptr<HttpServer> server, RequestShares shares) {
  const auto log = core::log::get("vexan_webdav");
  log->info("WebDAV 服务器启动于 http://127.0.0.1:{}", server->port());
  for (;;) {
    if (shares.stop_flag->load()) {
      log->info("WebDAV 服务器收到停止信号");
      break;
    }
    AcceptOutcome outcome = server->accept_for(std::chrono::seconds(1));
    if (!outcome.error.empty()) {
      log->warn("WebDAV 服务器 recv 错误: {}", outcome.error);
      continue;
    }
    if (outcome.connection == nullptr) continue;
    try {
      std::thread([connection = std::move(outcome.connection), shares]() mutable {
        set_current_thread_name("vexan-webdav-req");
        try {
          serve_connection(std::move(connection), shares);
        } catch (...) {
          // Ends this connection only; the socket closes with it.
        }
      }).detach();
    } catch (const std::system_error&) {
      // No thread for the connection: it is dropped, and the client sees it closed.
    }
  }
  log->info("WebDAV 服务器线程退出");
}

}  // namespace vexan::webdav
