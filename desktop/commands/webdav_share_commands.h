#pragma once

#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// Commands "start_webdav" (the server's URL), "stop_webdav" (null, never fails) and
// "get_webdav_status" on the WebDAV server registered as shared state "webdavState", and
// "mount_webdav", which shows the share in the file manager (drive Z: on Windows, a GVfs mount
// elsewhere) and waits for the system command. Failures are the texts the page shows.
core::Result<Json> start_webdav(CommandContext& context, const CommandArgs& args);
core::Result<Json> stop_webdav(CommandContext& context, const CommandArgs& args);
core::Result<Json> get_webdav_status(CommandContext& context, const CommandArgs& args);
core::Result<Json> mount_webdav(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
