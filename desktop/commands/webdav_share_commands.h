#pragma once

#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// Commands "start_webdav", "stop_webdav", "get_webdav_status" on the WebDAV server registered
// as shared state "webdavState", and "mount_webdav" (maps the share as drive Z:).
core::Result<Json> start_webdav(CommandContext& context, const CommandArgs& args);
core::Result<Json> stop_webdav(CommandContext& context, const CommandArgs& args);
core::Result<Json> get_webdav_status(CommandContext& context, const CommandArgs& args);
core::Result<Json> mount_webdav(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
