#pragma once

#include <filesystem>
#include <string>

#include "core/bytes.h"
#include "core/result.h"

namespace vexan::core {

// Writes `data` to a temporary file beside `target` and renames it over `target` once it is
// complete, so a failure leaves the old file as it was and no partial file behind. A failure
// carries the system's error text.
core::Status replace_file_contents(const std::filesystem::path& target, core::ByteView data);

}  // namespace vexan::core
