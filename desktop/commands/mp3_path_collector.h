#pragma once

#include <filesystem>
#include <vector>

#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// The MP3 files the given paths stand for, in order: a file by its own name, a folder (links
// followed) by every MP3 file beneath it, depth first in the order the file system lists each
// folder. Nothing is sorted or deduplicated; unreadable folders and entries add nothing; a path
// whose metadata cannot be read counts as a file. A folder already being walked (reached again
// through a link) is not entered again. Blocks on the file system; never fails.
std::vector<std::filesystem::path> collect_mp3_files(std::vector<std::filesystem::path> paths);

// Command "expand_paths": {"paths": [text]} -> [text].
core::Result<Json> expand_paths(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
