#pragma once

#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// Command "list_sync_rules": {} -> [SyncRule]; never fails.
core::Result<Json> list_sync_rules(CommandContext& context, const CommandArgs& args);
// Command "add_sync_rule": {"localPath", "memUnit", "playlistFileNo"?} -> null.
core::Result<Json> add_sync_rule(CommandContext& context, const CommandArgs& args);
// Command "delete_sync_rule": {"id"} -> null; removes every rule with that id.
core::Result<Json> delete_sync_rule(CommandContext& context, const CommandArgs& args);
// Command "run_sync": {"ruleId", "dryRun"?} -> SyncReport; "dryRun" absent or null is false.
core::Result<Json> run_sync(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
