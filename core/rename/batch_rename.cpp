/*
 * Renames a list of songs by running each title through a conversion and sending only the changed
 * ones to the device. The two public functions differ in the Rule they build; run_batch does the
 * shared work, one item after another in the caller's thread. Failures are recorded in the item's
 * result, and progress is reported after the result has been stored.
 */
#include "core/rename/batch_rename.h"

#include <fmt/format.h>

#include "core/rename/rename_log.h"
#include "core/rename/rename_song.h"
#include "core/titles/slug.h"
#include "core/titles/strip.h"

namespace vexan::core::rename {
namespace {

// What sets one batch apart from another: the title conversion, the note for a title it leaves
// alone, and whether steps are logged.
struct Rule {
  std::function<std::string(const std::string&)> convert;
  const char* unchanged_note;
  bool log_steps;
};

std::vector<BatchRenameResult> run_batch(Transport& transport,
                                         const std::vector<RenameItemInput>& items,
                                         const Rule& rule, const RenameProgressCallback& progress,
                                         Sleeper& sleeper, const Clock& clock) {
  const auto logger = rename_logger();
  const std::size_t total = items.size();
  std::vector<BatchRenameResult> results;
  results.reserve(total);
  for (std::size_t i = 0; i < total; ++i) {
    const RenameItemInput& item = items[i];
    std::string new_title = rule.convert(item.title);
    // The log texts name batch_to_slug, so a rule for another batch must leave log_steps off, as
    // the strip rule does.
    if (rule.log_steps) {
      logger->info("batch_to_slug: [{}/{}] file_no={} mem_unit={} title={} -> new_title={}", i + 1,
                   total, item.file_no, item.mem_unit, debug_quoted(item.title),
                   debug_quoted(new_title));
    }
    // Starts out as a success with the title unchanged, so the branch for an unchanged title has
    // only the note to add.
    BatchRenameResult result{item.file_no, item.mem_unit, true, item.title, item.title, ""};
    std::string current_title;
    // An equal title never reaches rename_song_title, so the song is not rewritten for nothing.
    if (new_title == item.title) {
      if (rule.log_steps) logger->info("batch_to_slug: skipping (no change)");
      result.error = rule.unchanged_note;
      current_title = kSkippedTitle;
    } else {
      const Result<Rewritten> renamed =
          rename_song_title(transport, item.mem_unit, item.file_no, new_title, sleeper, clock);
      result.success = renamed.ok();
      // Moved only after the rename call has used it. The result carries the wanted title even
      // when the rename failed, so success must be read along with it.
      result.new_title = std::move(new_title);
      // This field can hold text for a successful item too, so success, not an empty error, tells
      // whether the rename worked.
      result.error = renamed ? playlist_note(*renamed) : renamed.error().display();
    }
    results.push_back(std::move(result));
    // The callback may be left empty; calling an empty std::function would throw.
    if (progress) progress(i + 1, total, current_title);
  }
  return results;
}

}  // namespace

std::vector<BatchRenameResult> batch_to_slug(Transport& transport,
                                             const std::vector<RenameItemInput>& items,
                                             const RenameProgressCallback& progress,
                                             Sleeper& sleeper, const Clock& clock) {
  rename_logger()->info("batch_to_slug: start, {} items", items.size());
  const titles::SlugOptions options{U'-', true, true};
  // The lambda refers to the local options, which is sound because run_batch finishes before this
  // function returns. A batch that ran on later would need its own copy.
  const Rule rule{[&](const std::string& title) { return titles::slugify_title(title, options); },
                  kSlugUnchanged, true};
  return run_batch(transport, items, rule, progress, sleeper, clock);
}

std::vector<BatchRenameResult> batch_to_strip(Transport& transport,
                                              const std::vector<RenameItemInput>& items,
                                              const std::vector<std::string>& custom_words,
                                              const RenameProgressCallback& progress,
                                              Sleeper& sleeper, const Clock& clock) {
  const titles::StripOptions options{custom_words, true, true, true};
  const Rule rule{
      [&](const std::string& title) { return titles::strip_title(title, options).text; },
      kStripUnchanged, false};
  return run_batch(transport, items, rule, progress, sleeper, clock);
}

// Works byte by byte. Bytes from 0x80 up are passed through, so titles in UTF-8 stay readable in
// the log.
std::string debug_quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, bytes above 0x7F are negative and would pass the test for values below
    // 0x20; the unsigned copy prevents that.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", byte);
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace vexan::core::rename
