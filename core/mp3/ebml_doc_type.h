#pragma once

#include <optional>
#include <string_view>

#include "core/bytes.h"

namespace vexan::core {

// The document type that the EBML header of a Matroska or WebM file names ("matroska",
// "webm"), or none when the data does not open with a readable EBML header. The answer views
// the data.
std::optional<std::string_view> ebml_doc_type(ByteView data);

}  // namespace vexan::core
