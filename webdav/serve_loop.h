#pragma once

#include <atomic>
#include <memory>

#include "webdav/http_server.h"

namespace vexan::webdav {

// The body of the accept thread: hands each connection to a detached thread of its own
// until it sees the stop flag, which it reads once per turn (a turn waits at most a second).
void serve_loop(std::unique_ptr<HttpServer> server, RequestShares shares);

// Names the calling thread (cut to what the system allows).
void set_current_thread_name(const char* name);

}  // namespace vexan::webdav
