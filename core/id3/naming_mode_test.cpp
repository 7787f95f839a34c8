/*
 * Runs a table of titles and options through apply_naming_mode and compares the stored text
 * exactly. The rows try the strip flags separately, then slug alone, then both passes together, so
 * a failing row points at the rule involved.
 */
#include "core/id3/naming_mode.h"

#include <gtest/gtest.h>

namespace vexan::core {
namespace {

// The values fill the struct by position, in its field order. Reordering the bool fields there
// would still compile but change what the rows below mean.
UploadTextOptions options(bool slug, bool strip, bool parentheses, bool quotes, bool tags,
                          std::vector<std::string> words = {}) {
  return {slug, strip, parentheses, quotes, tags, std::move(words)};
}

struct NamingCase {
  const char* title;
  UploadTextOptions options;
  const char* stored;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing row with it.
void PrintTo(const NamingCase& c, std::ostream* os) {
  *os << c.title << " -> " << c.stored;
}

class ApplyNamingMode : public ::testing::TestWithParam<NamingCase> {};

TEST_P(ApplyNamingMode, GivesTheStoredTitle) {
  EXPECT_EQ(apply_naming_mode(GetParam().title, GetParam().options), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ApplyNamingMode,
    ::testing::Values(
        NamingCase{"赛马 (Live)", UploadTextOptions{}, "赛马 (Live)"},
        // The strip flags and the words do nothing without "applyStrip".
        NamingCase{"歌 FLAC (Live)", options(false, false, true, true, true, {"歌"}),
                   "歌 FLAC (Live)"},
        NamingCase{"歌 FLAC (Live)", options(false, true, false, false, true), "歌 (Live)"},
        NamingCase{"歌 FLAC (Live)", options(false, true, true, false, false), "歌 FLAC"},
        NamingCase{"'歌' x", options(false, true, false, true, false), "x"},
        NamingCase{"歌 foo", options(false, true, false, false, false, {"foo"}), "歌"},
        NamingCase{"赛马 (Live)", options(true, false, false, false, false), "Sai-Ma (Live)"},
        // Strip runs before slug.
        NamingCase{"赛马 (Live)", options(true, true, true, true, true), "Sai-Ma"},
        NamingCase{"【MV】", options(true, true, true, true, true), ""}));

}  // namespace
}  // namespace vexan::core
