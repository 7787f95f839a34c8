#pragma once

#include <string>

#include "desktop/command_table.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/shell_port.h"

namespace vexan::desktop {

// One call from reading its arguments to its single answer. Whatever the body throws
// (std::bad_alloc included) becomes an error answer; the resolver is called exactly once.
void run_command_task(const CommandSpec& command, CommandContext& context,
                      const std::string& args_json, const Resolver& resolve);

// The page's view of a failure: the text as one JSON string.
std::string error_answer(const std::string& text);

}  // namespace vexan::desktop
