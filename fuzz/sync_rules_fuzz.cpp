// The sync rule file: parse, write, parse again; and the store's load and change on the same
// bytes, in a scratch folder of this process.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_check.h"
#include "sync/sync_rule.h"
#include "sync/sync_rule_store.h"

using namespace vexan;
namespace fs = std::filesystem;

namespace {

// Gives the same bytes to the rule parser directly and, as a file, to the rule store, and requires
// both to agree. The parsed list is the expected value throughout: load must return it, and a
// change must yield it plus one rule. Bytes that do not parse count as an empty list, and their
// file must then survive next to the new one. The folder is named after the process id, so
// parallel processes do not share files.
const fs::path& scratch() {
  static const fs::path folder = [] {
    const fs::path path =
        fs::temp_directory_path() / ("vexan-fuzz-sync-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return folder;
}

// Binary mode keeps the bytes as they are, for an exact comparison. A file that cannot be opened
// reads as empty.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto rules = sync::parse_sync_rules(text);
  if (rules) {
    const auto written = sync::serialize_sync_rules(*rules);
    fuzz::check(written.ok(), "parsed rules can be written");
    const auto again = sync::parse_sync_rules(*written);
    fuzz::check(again && *again == *rules, "parse, write, parse keeps the rules");
    fuzz::check(*sync::serialize_sync_rules(*again) == *written, "writing is stable");
  }

  std::error_code ignored;
  // Clears what the last input left; an old set-aside file with the same text could otherwise
  // satisfy the last check. This removes the scratch folder too, and the create_directories call
  // below brings it back.
  fs::remove_all(scratch(), ignored);
  const sync::SyncRuleStore store(scratch());
  fs::create_directories(store.path().parent_path());
  {
    // The block closes the stream, so the bytes are in the file before the store loads it.
    std::ofstream out(store.path(), std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  const auto loaded = store.load();
  fuzz::check(loaded == rules.value_or(std::vector<sync::SyncRule>{}),
              "the store loads what the file parses to");

  const sync::SyncRule added{.id = "fuzz-rule",
                             .local_path = "/tmp/music",
                             .mem_unit = 1,
                             .playlist_file_no = 7,
                             .last_sync_at = std::nullopt};
  const auto changed = store.modify([&](std::vector<sync::SyncRule>& list) {
    list.push_back(added);
    return true;
  });
  fuzz::check(changed.ok(), "a change of a readable file succeeds");
  auto expected = rules.value_or(std::vector<sync::SyncRule>{});
  expected.push_back(added);
  fuzz::check(store.load() == expected, "a change keeps every rule and adds its own");
  if (!rules) {
    // The old file is set aside, never wiped.
    bool kept = false;
    // The set-aside file's name is not assumed: any other file in the folder with the same bytes
    // will do.
    for (const auto& entry : fs::directory_iterator(store.path().parent_path())) {
      if (entry.path() != store.path() && file_text(entry.path()) == text) kept = true;
    }
    fuzz::check(kept, "a malformed rule file is set aside before a change");
  }
  return 0;
}
