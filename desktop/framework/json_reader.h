#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop::json_reader {

// Strict conversions of one JSON value. A failure carries the reader's description of the
// mismatch, e.g. "invalid type: string \"0\", expected u8" or
// "invalid value: integer `256`, expected u8"; callers put it into their own error text.

// What a value is, as the mismatch descriptions name it: "integer `5`", "null", "map", ...
std::string describe(const Json& value);
core::CoreError invalid_type(const Json& value, std::string_view expected);
core::CoreError invalid_length(std::size_t length, std::string_view expected);

core::Result<std::uint8_t> read_u8(const Json& value);
core::Result<std::uint16_t> read_u16(const Json& value);
core::Result<std::uint32_t> read_u32(const Json& value);
core::Result<bool> read_bool(const Json& value);
core::Result<std::string> read_text(const Json& value);
core::Result<std::vector<std::string>> read_text_list(const Json& value);
// A local path: a text without U+0000, which the file system would take as the path's end.
core::Result<std::string> read_local_path(const Json& value);
core::Result<std::vector<std::string>> read_local_path_list(const Json& value);
// An array of exactly two u32.
core::Result<std::pair<std::uint32_t, std::uint32_t>> read_u32_pair(const Json& value);

}  // namespace vexan::desktop::json_reader
