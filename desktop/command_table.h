#pragma once

#include <span>
#include <string_view>

#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// A command body reads its arguments, does its work and yields the answer value (null for a
// command without one) or the error whose display text the page receives.
using CommandBody = core::Result<Json> (*)(CommandContext& context, const CommandArgs& args);

struct CommandSpec {
  std::string_view name;
  CommandBody body;
};

// Every command the page may call, by exact name.
std::span<const CommandSpec> command_table();

// The entry whose name equals `name` byte for byte, or nullptr.
const CommandSpec* find_command(std::string_view name);

}  // namespace vexan::desktop
