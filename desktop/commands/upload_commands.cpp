/*
 * Implements the commands that upload one song or several. Both read all their arguments first, so
 * a bad one fails before the change step begins, and then upload within a single change step for
 * the target memory unit. Progress goes to the shell during the upload. The single command answers
 * with the stored file number, the batch with a list in which each item carries its own success
 * flag and error.
 */
#include "desktop/commands/upload_commands.h"

#include <filesystem>
#include <vector>

#include "core/upload/upload_mp3.h"
#include "desktop/framework/progress_events.h"
#include "desktop/framework/result_json.h"
#include "desktop/framework/upload_text_options_reader.h"

namespace vexan::desktop {
namespace {

// "textOpts" absent or null applies no title option.
core::Result<core::UploadTextOptions> read_text_options(const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(auto options, args.read_optional("textOpts", read_upload_text_options));
  return options.value_or(core::UploadTextOptions{});
}

// The callback refers to the shell and does not own it, so it must not be kept beyond the
// command's context.
core::ProgressCallback upload_progress(ShellPort& shell) {
  return [&shell](std::uint32_t transferred, std::uint32_t total) {
    // A lost event never stops the upload.
    (void)emit_transfer_progress(shell, kUploadProgressEvent, transferred, total);
  };
}

}  // namespace

core::Result<Json> upload_song(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::string path, args.local_path("path"));
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY_ASSIGN(const auto options, read_text_options(args));
  // The upload itself refuses an empty file and a unit without a free file slot, for every
  // file of a batch, before anything is written.
  VEXAN_TRY_ASSIGN(const core::StoredFile stored,
                   context.device_state.with_change(mem_unit, [&](const core::HeldPlayer& player) {
                     return core::upload_mp3(player, mem_unit, std::filesystem::path(path), options,
                                             upload_progress(context.shell), context.sleeper,
                                             context.clock);
                   }));
  return Json(stored.file_no);
}

core::Result<Json> upload_song_batch(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const auto texts, args.local_path_list("paths"));
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY_ASSIGN(const auto options, read_text_options(args));

  // The upload takes paths while the answer needs the texts, so both lists are kept, in the same
  // order.
  const std::vector<std::filesystem::path> paths(texts.begin(), texts.end());
  using Items = std::vector<core::BatchUploadItem>;
  // An error from the step itself fails the whole command and no list is answered; the outcome of
  // a single song is read from its item.
  VEXAN_TRY_ASSIGN(const Items items,
                   context.device_state.with_change(
                       mem_unit, [&](const core::HeldPlayer& player) -> core::Result<Items> {
                         return core::upload_mp3_batch(player, mem_unit, paths, options,
                                                       upload_progress(context.shell),
                                                       context.sleeper, context.clock);
                       }));

  std::vector<BatchUploadResult> results;
  results.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The path as the page sent it, character for character.
    const std::string& path = i < texts.size() ? texts[i] : items[i].path.native();
    results.push_back({path, items[i].success, items[i].file_no, items[i].error});
  }
  return to_json_array(results);
}

}  // namespace vexan::desktop
