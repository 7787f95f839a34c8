/*
 * Turns the share commands into calls on the WebDAV server and wraps the outcome as JSON. Start,
 * stop and status first look the server up among the shared states and pass a failed lookup on.
 * Mounting uses neither the context nor the arguments and goes through a system process instead.
 */
#include "desktop/commands/webdav_share_commands.h"

#include <memory>

#include "webdav/drive_mapping.h"
#include "webdav/process_runner.h"
#include "webdav/webdav_server.h"
#include "webdav/webdav_status.h"

namespace vexan::desktop {
namespace {

core::Result<std::shared_ptr<webdav::WebDavServer>> webdav_state(CommandContext& context,
                                                                 const CommandArgs& args) {
  // The shared pointer keeps the server alive until the command that asked for it returns.
  return context.states.get<webdav::WebDavServer>("webdavState", args.command());
}

}  // namespace

core::Result<Json> start_webdav(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const auto server, webdav_state(context, args));
  // The share takes the command layer's own device lock, and the walks beside it.
  VEXAN_TRY_ASSIGN(std::string url, server->start(context.device_state.shared_from_this()));
  return Json(std::move(url));
}

core::Result<Json> stop_webdav(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const auto server, webdav_state(context, args));
  // Gives no result to check, so after the lookup the answer is null.
  server->stop();
  return Json(nullptr);
}

core::Result<Json> get_webdav_status(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const auto server, webdav_state(context, args));
  return webdav::webdav_status_to_json(server->status());
}

core::Result<Json> mount_webdav(CommandContext&, const CommandArgs&) {
  webdav::SystemProcessRunner runner;
  VEXAN_TRY_ASSIGN(std::string text, webdav::mount_webdav_share(runner));
  return Json(std::move(text));
}

}  // namespace vexan::desktop
