/*
 * Hands the file and memory record parsers buffers that are too short and compares the complete
 * error text, so a change in the wording, the reported length or the required size shows up here.
 */
#include "core/protocol/records.h"

#include <functional>

#include <gtest/gtest.h>

namespace vexan::core {
namespace {

// The only failures of the record parsers: a buffer too short for the record.
TEST(Records, ShortBuffers) {
  // error() is read without asking first whether parsing failed, so the lengths given to these
  // helpers must be below the record size.
  const auto file_error = [](std::size_t n) {
    return parse_rio_file(Bytes(n, 1)).error().display();
  };
  const auto mem_error = [](std::size_t n) { return parse_rio_mem(Bytes(n, 1)).error().display(); };
  const struct {
    std::function<std::string(std::size_t)> parse;
    std::size_t length;
    const char* text;
  } cases[] = {
      {file_error, 2047, "parse error: parse_rio_file: buffer too short (got 2047, need 2048)"},
      {file_error, 0, "parse error: parse_rio_file: buffer too short (got 0, need 2048)"},
      {mem_error, 64, "parse error: parse_rio_mem: buffer too short (got 64, need 256)"},
      {mem_error, 255, "parse error: parse_rio_mem: buffer too short (got 255, need 256)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.parse(c.length), c.text);
  }
  // One byte short of a full record is the closest length that must still be refused.
  EXPECT_EQ(parse_rio_file(Bytes(2047)).error().kind(), CoreError::Kind::Parse);
}

}  // namespace
}  // namespace vexan::core
