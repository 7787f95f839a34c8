#pragma once

#include <string>
#include <string_view>

#include "core/id3/upload_text_options.h"

namespace vexan::core {

// The title to store: the strip rule first when "applyStrip" is set, then the slug rule when
// "applySlug" is set; with neither the title is unchanged.
std::string apply_naming_mode(std::string_view title, const UploadTextOptions& options);

}  // namespace vexan::core
