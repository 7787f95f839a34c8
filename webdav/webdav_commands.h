#pragma once

#include <memory>
#include <string>

#include "core/result.h"
#include "webdav/device_access.h"
#include "webdav/drive_mapping.h"
#include "webdav/webdav_server.h"

namespace vexan::webdav {

// The bodies of the page's WebDAV commands. Errors are CoreError::Other holding the text the
// page shows.

// "start_webdav": the server's URL.
core::Result<std::string> start_webdav(WebDavServer& server, std::shared_ptr<DeviceAccess> device);
// "stop_webdav": answers null; never fails.
void stop_webdav(WebDavServer& server);
// "get_webdav_status": the status as the page sees it.
nlohmann::ordered_json get_webdav_status(const WebDavServer& server);
// "mount_webdav": shows the share in the file manager (drive Z: on Windows, a GVfs mount
// elsewhere). Blocks while the system command runs: call it on the blocking pool.
core::Result<std::string> mount_webdav(ProcessRunner& runner);

}  // namespace vexan::webdav
