/*
 * Changes song titles on the player, one at a time or in batches. A single rename runs inside
 * `with_change` for its unit; the batch commands first settle on a list of items, taken from the
 * request or collected from both units, and then hand it to one shared slug or strip helper. These
 * helpers run the core batch through `run_title_batch` and report progress to the shell.
 */
#include "desktop/commands/rename_commands.h"

#include <string>
#include <vector>

#include "core/log.h"
#include "core/rename/batch_rename.h"
#include "core/rename/rename_song.h"
#include "core/rename/unit_songs.h"
#include "desktop/commands/title_batch.h"
#include "desktop/commands/title_forms.h"

namespace vexan::desktop {
namespace {

using core::rename::BatchRenameResult;
using core::titles::RenameItemInput;
using Items = std::vector<RenameItemInput>;

// The two phase texts go out to the shell in the "phase" field of each progress event.
constexpr const char* kSlugPhase = "转拼音";
constexpr const char* kStripPhase = "去词";

core::Result<Json> slug(CommandContext& context, const Items& items) {
  return run_title_batch(context, [&](core::Transport& transport) {
    return core::rename::batch_to_slug(transport, items, rename_progress(context.shell, kSlugPhase),
                                       context.sleeper, context.clock);
  });
}

core::Result<Json> strip(CommandContext& context, const Items& items,
                         const std::vector<std::string>& words) {
  return run_title_batch(context, [&](core::Transport& transport) {
    return core::rename::batch_to_strip(transport, items, words,
                                        rename_progress(context.shell, kStripPhase),
                                        context.sleeper, context.clock);
  });
}

// The songs of units 0 and 1 in slot order; a unit that cannot be listed adds none.
core::Result<Items> collect_all_songs(CommandContext& context) {
  // Only a failure of the whole walk ends the command here; a unit that fails by itself is an
  // error inside `listings`.
  VEXAN_TRY_ASSIGN(
      const auto listings,
      for_each_title_unit(context.device_state, [&](core::Transport& transport, std::uint8_t unit) {
        return core::rename::collect_mem_unit_songs(transport, unit, context.sleeper);
      }));
  Items items;
  for (std::size_t i = 0; i < listings.size(); ++i) {
    const auto& listing = listings[i];
    if (!listing) {
      core::log::get("vexan_desktop::commands")
          ->warn("列出 mem_unit {} 失败: {}", kTitleUnits[i], listing.error().display());
      continue;
    }
    // Appending in listing order puts unit 0's songs before unit 1's, and the batch's results and
    // progress counts follow that order.
    items.insert(items.end(), listing->begin(), listing->end());
  }
  return items;
}

}  // namespace

core::Result<Json> rename_song(CommandContext& context, const CommandArgs& args) {
  // Arguments are read one after another and the first bad one ends the command, so a request
  // lacking both `fileNo` and `newTitle` is told about `fileNo`. The device is not touched until
  // all three are read.
  VEXAN_TRY_ASSIGN(const std::uint32_t file_no, args.u32("fileNo"));
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY_ASSIGN(const std::string new_title, args.text("newTitle"));
  VEXAN_TRY_ASSIGN(const core::rename::Rewritten rewritten,
                   context.device_state.with_change(mem_unit, [&](const core::HeldPlayer& player) {
                     auto rewritten =
                         core::rename::rename_song_title(player.transport(), mem_unit, file_no,
                                                         new_title, context.sleeper, context.clock);
                     // This needs the held player, which exists only inside this callback, and it
                     // is given the result whether the rename succeeded or failed. The result is
                     // then returned unchanged, so `with_change` sees a failure as well.
                     rewrites_playlists_when_moved(player, rewritten);
                     return rewritten;
                   }));
  // The song was rewritten even where its playlists could not follow: the note is the answer.
  return rewrite_answer(rewritten);
}

core::Result<Json> batch_slug_songs(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const Items items, rename_items_arg(args));
  return slug(context, items);
}

core::Result<Json> batch_strip_songs(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const Items items, rename_items_arg(args));
  VEXAN_TRY_ASSIGN(const auto words, args.text_list("customWords"));
  return strip(context, items, words);
}

// Listing and converting are separate steps: `collect_all_songs` has finished with the device
// before `slug` starts its batch. The items are therefore a snapshot, and the batch works from the
// file numbers noted in it.
core::Result<Json> batch_slug_all_songs(CommandContext& context, const CommandArgs& /*args*/) {
  VEXAN_TRY_ASSIGN(const Items items, collect_all_songs(context));
  return slug(context, items);
}

core::Result<Json> batch_strip_all_songs(CommandContext& context, const CommandArgs& args) {
  // Reading the words before the listing lets a bad argument fail without first walking the slots
  // of both units.
  VEXAN_TRY_ASSIGN(const auto words, args.text_list("customWords"));
  VEXAN_TRY_ASSIGN(const Items items, collect_all_songs(context));
  return strip(context, items, words);
}

}  // namespace vexan::desktop
