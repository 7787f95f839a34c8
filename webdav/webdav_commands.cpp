#include "webdav/webdav_commands.h"

namespace vexan::webdav {

core::Result<std::string> start_webdav(WebDavServer& server,
                                       std::shared_ptr<core::DeviceLock> device) {
  return server.start(std::move(device));
}

void stop_webdav(WebDavServer& server) {
  server.stop();
}

std::string get_webdav_status(const WebDavServer& server) {
  return webdav_status_json(server.status());
}

core::Result<std::string> mount_webdav(ProcessRunner& runner) {
  return mount_webdav_share(runner);
}

}  // namespace vexan::webdav
