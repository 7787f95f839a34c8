#pragma once

#include "core/id3/upload_text_options.h"
#include "core/result.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// Reads "textOpts": an object with the six keys "applySlug", "applyStrip",
// "stripParentheses", "stripQuotes", "stripQualityTags" (booleans) and "customStopWords"
// (texts), each optional and other keys ignored; or an array of up to six values in that
// order. A failure carries the reader's description of the mismatch.
core::Result<core::UploadTextOptions> read_upload_text_options(const Json& value);

}  // namespace vexan::desktop
