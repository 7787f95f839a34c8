/*
 * Starts and stops the accept thread and keeps the status shown to the page. A start checks for a
 * running thread and a device, binds the address, launches the thread and then records it with its
 * stop flag; a stop raises that flag and joins the thread. The thread record and flag have one
 * mutex and the status another, so reading the status does not wait for a start or stop.
 */
#include "webdav/webdav_server.h"

#include <fmt/format.h>

#include "webdav/http_server.h"
#include "webdav/serve_loop.h"

namespace vexan::webdav {
namespace {

core::CoreError failure(std::string text) {
  return core::CoreError::other(std::move(text));
}

}  // namespace

// The clock is dereferenced here, so it must not be null. The stop flag exists from the beginning,
// which lets stop run before any start.
WebDavServer::WebDavServer(Options options)
    : address_(std::move(options.address)),
      idle_limit_(options.idle_limit),
      body_pace_(options.body_pace),
      body_budget_(
          std::make_shared<BodyBudget>(options.body_budget_cap, std::move(options.return_memory))),
      stop_flag_(std::make_shared<std::atomic<bool>>(false)),
      share_(std::make_shared<DavShare>(*options.clock)),
      status_slot_(webdav_status::Stopped{}) {}

WebDavServer::~WebDavServer() {
  stop();
}

core::Result<std::string> WebDavServer::start(std::shared_ptr<core::DeviceLock> device) {
  {
    const std::lock_guard lock(server_thread_mutex_);
    // A thread that has ended by itself does not block a new start.
    if (server_thread_ && !server_thread_->finished->load()) {
      return failure("WebDAV 服务器已在运行");
    }
  }
  // Someone else holding the lock means a device is in use, so it counts as present.
  if (const auto lease = device->try_lock(); lease && !lease->connected()) {
    return failure("设备未连接，无法启动 WebDAV");
  }
  auto listened = HttpServer::listen(address_);
  if (auto* error = std::get_if<std::string>(&listened)) {
    return failure(fmt::format("绑定 {} 失败: {}", address_, *error));
  }
  auto server = std::move(std::get<std::unique_ptr<HttpServer>>(listened));
  // Read before the server moves into the thread; with port 0 in the address, this is the way to
  // learn the real port.
  const std::uint16_t port = server->port();

  auto stop_flag = std::make_shared<std::atomic<bool>>(false);
  // Cleared before the new thread exists, so this run cannot answer from listings of the last one.
  share_->cache.clear();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  RequestShares shares{std::move(device), share_,     stop_flag,   port,
                       idle_limit_,       body_pace_, body_budget_};
  std::thread thread;
  try {
    // The finished flag is copied into the thread because the record below needs it too.
    thread =
        std::thread([server = std::move(server), shares = std::move(shares), finished]() mutable {
          set_current_thread_name("vexan-webdav");
          serve_loop(std::move(server), std::move(shares));
          finished->store(true);
        });
  } catch (const std::system_error& error) {
    return failure(fmt::format("启动服务器线程失败: {}", error.what()));
  }
  {
    const std::lock_guard lock(server_thread_mutex_);
    // A thread that ended on its own is let go without waiting.
    if (server_thread_ && server_thread_->thread.joinable()) server_thread_->thread.detach();
    // Assigning over a std::thread that is still joinable ends the program, hence the detach
    // above.
    server_thread_ = AcceptThread{std::move(thread), std::move(finished)};
    stop_flag_ = std::move(stop_flag);
  }
  std::string url = fmt::format("http://127.0.0.1:{}", port);
  set_status(webdav_status::Running{url});
  return url;
}

void WebDavServer::stop() {
  std::optional<AcceptThread> accept_thread;
  {
    const std::lock_guard lock(server_thread_mutex_);
    stop_flag_->store(true);
    accept_thread = std::move(server_thread_);
    // A moved-from optional still counts as filled, so it is emptied explicitly; a second stop
    // then finds nothing to join.
    server_thread_.reset();
  }
  // Joined outside the mutex, so that the wait does not hold up other users of the thread record.
  if (accept_thread && accept_thread->thread.joinable()) accept_thread->thread.join();
  set_status(webdav_status::Stopped{});
}

WebDavStatus WebDavServer::status() const {
  const std::lock_guard lock(status_mutex_);
  return status_slot_;
}

void WebDavServer::set_status(WebDavStatus status) {
  const std::lock_guard lock(status_mutex_);
  status_slot_ = std::move(status);
}

}  // namespace vexan::webdav
