#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/rename/batch_rename.h"
#include "core/result.h"
#include "core/titles/previews.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// Reads the argument "items": an array whose elements are objects with "fileNo" (u32),
// "memUnit" (u8) and "title" (text), or arrays of those three values in that order. A failure
// carries the reader's reason text. `repeated_keys` gives, per element, the first known key
// its object named twice (the parsed value cannot show that).
core::Result<std::vector<core::titles::RenameItemInput>> read_rename_items(
    const Json& value, const std::vector<std::optional<std::string>>& repeated_keys = {});

// The argument "items" of a title command, with the bridge's failure text.
core::Result<std::vector<core::titles::RenameItemInput>> rename_items_arg(const CommandArgs& args);

Json to_json(const core::titles::RenamePreview& preview);
Json to_json(const core::rename::BatchRenameResult& result);
Json previews_json(const std::vector<core::titles::RenamePreview>& previews);
Json results_json(const std::vector<core::rename::BatchRenameResult>& results);

}  // namespace vexan::desktop
