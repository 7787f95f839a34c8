/*
 * Passes the page's commands on to the server or the mount helper without checks or state of its
 * own; the status alone is converted, to JSON.
 */
#include "webdav/webdav_commands.h"

namespace vexan::webdav {

core::Result<std::string> start_webdav(WebDavServer& server, std::shared_ptr<DeviceAccess> device) {
  return server.start(std::move(device));
}

void stop_webdav(WebDavServer& server) {
  server.stop();
}

nlohmann::ordered_json get_webdav_status(const WebDavServer& server) {
  return webdav_status_to_json(server.status());
}

core::Result<std::string> mount_webdav(ProcessRunner& runner) {
  return mount_webdav_share(runner);
}

}  // namespace vexan::webdav
