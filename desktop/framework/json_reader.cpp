/*
 * Turns one parsed JSON value into a fixed C++ type, or into an error text that names what was
 * found and what was expected. The unsigned readers share one template, and the list, path and
 * pair readers are built on the text and u32 readers, so a bad element fails with the same wording
 * as a lone value. Nothing is coerced: the string "5", the float 5.0 and null are all refused
 * where an integer is wanted.
 */
#include "desktop/framework/json_reader.h"

#include <limits>

#include <fmt/format.h>

namespace vexan::desktop::json_reader {
namespace {

// The number is compared at its full 64 bits before it is narrowed. 300 read as u8 is refused
// here, where the cast alone would turn it into 44.
template <class T>
core::Result<T> read_unsigned(const Json& value, std::string_view expected) {
  // This test has to come before is_number_integer(), which is true for unsigned numbers too.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > std::numeric_limits<T>::max()) {
      return core::CoreError::other(
          fmt::format("invalid value: integer `{}`, expected {}", n, expected));
    }
    return static_cast<T>(n);
  }
  if (value.is_number_integer()) {
    // Only negative numbers are stored signed.
    return core::CoreError::other(fmt::format("invalid value: integer `{}`, expected {}",
                                              value.get<std::int64_t>(), expected));
  }
  return invalid_type(value, expected);
}

}  // namespace

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    case Json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Json::value_t::number_integer:
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Json::value_t::number_float:
      return fmt::format("floating point `{}`", to_compact_json(value));
    // The JSON writer adds the quotes and escapes, so a line break inside the text shows as \n and
    // the description stays on one line.
    case Json::value_t::string:
      return fmt::format("string {}", to_compact_json(value));
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::binary:
      return "byte array";
    case Json::value_t::discarded:
      break;
  }
  return "value";
}

core::CoreError invalid_type(const Json& value, std::string_view expected) {
  return core::CoreError::other(
      fmt::format("invalid type: {}, expected {}", describe(value), expected));
}

core::CoreError invalid_length(std::size_t length, std::string_view expected) {
  return core::CoreError::other(fmt::format("invalid length {}, expected {}", length, expected));
}

core::Result<std::uint8_t> read_u8(const Json& value) {
  return read_unsigned<std::uint8_t>(value, "u8");
}

core::Result<std::uint16_t> read_u16(const Json& value) {
  return read_unsigned<std::uint16_t>(value, "u16");
}

core::Result<std::uint32_t> read_u32(const Json& value) {
  return read_unsigned<std::uint32_t>(value, "u32");
}

core::Result<bool> read_bool(const Json& value) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  return value.get<bool>();
}

core::Result<std::string> read_text(const Json& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return value.get<std::string>();
}

// The first element that is no string fails the whole list, and the error doesn't tell its
// position. An empty array gives an empty list.
core::Result<std::vector<std::string>> read_text_list(const Json& value) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<std::string> texts;
  texts.reserve(value.size());
  for (const auto& element : value) {
    VEXAN_TRY_ASSIGN(auto text, read_text(element));
    texts.push_back(std::move(text));
  }
  return texts;
}

core::Result<std::string> read_local_path(const Json& value) {
  VEXAN_TRY_ASSIGN(auto text, read_text(value));
  if (text.find('\0') != std::string::npos) {
    return core::CoreError::other("path contains a NUL character");
  }
  return text;
}

core::Result<std::vector<std::string>> read_local_path_list(const Json& value) {
  VEXAN_TRY_ASSIGN(auto texts, read_text_list(value));
  // Runs only for the check, since texts already holds the strings. It starts once the whole list
  // is read, so a number in second place is reported before a NUL in the first text.
  for (const auto& text : texts) VEXAN_TRY(read_local_path(Json(text)));
  return texts;
}

core::Result<std::pair<std::uint32_t, std::uint32_t>> read_u32_pair(const Json& value) {
  constexpr std::string_view kExpected = "a tuple of size 2";
  if (!value.is_array()) return invalid_type(value, kExpected);
  // Elements are read in order, so a bad first element is reported before a missing second.
  std::uint32_t numbers[2] = {};
  for (std::size_t i = 0; i < 2; ++i) {
    if (i >= value.size()) return invalid_length(value.size(), kExpected);
    VEXAN_TRY_ASSIGN(numbers[i], read_u32(value[i]));
  }
  // Reached only when the first two elements are good: [1,2,3] fails here with length 3, but
  // [1,"x",3] fails on "x".
  if (value.size() > 2) return invalid_length(value.size(), "fewer elements in array");
  return std::pair{numbers[0], numbers[1]};
}

}  // namespace vexan::desktop::json_reader
