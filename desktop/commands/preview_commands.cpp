/*
 * Turns a request into a list of title previews and answers it as JSON, without changing a song.
 * Two of the commands work on the titles in the request alone; the third reads both title units
 * through the device state and keeps the songs that `select_marked_songs` picks.
 */
#include "desktop/commands/preview_commands.h"

#include <vector>

#include "core/device/slots.h"
#include "core/log.h"
#include "core/titles/previews.h"
#include "desktop/commands/repair_selection.h"
#include "desktop/commands/title_batch.h"
#include "desktop/commands/title_forms.h"

namespace vexan::desktop {

core::Result<Json> preview_slug(CommandContext& /*context*/, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const auto items, rename_items_arg(args));
  return previews_json(core::titles::preview_slug_items(items));
}

core::Result<Json> preview_strip(CommandContext& /*context*/, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const auto items, rename_items_arg(args));
  VEXAN_TRY_ASSIGN(const auto words, args.text_list("customWords"));
  return previews_json(core::titles::preview_strip_items(items, words));
}

core::Result<Json> preview_repair_encoding(CommandContext& context, const CommandArgs& /*args*/) {
  // Two kinds of failure are kept apart: an error of the whole walk returns here, while one of a
  // single unit stays in its own entry of `listings` and is handled below.
  VEXAN_TRY_ASSIGN(
      const auto listings,
      for_each_title_unit(context.device_state, [&](core::Transport& transport, std::uint8_t unit) {
        return core::list_files(transport, unit, context.sleeper);
      }));
  const auto logger = core::log::get("vexan_desktop::commands");
  std::vector<core::titles::RenamePreview> previews;
  for (std::size_t i = 0; i < listings.size(); ++i) {
    // A listing carries no unit number of its own; its position matches that in `kTitleUnits`.
    const std::uint8_t unit = kTitleUnits[i];
    if (!listings[i]) {
      logger->warn("preview_repair_encoding: list mem_unit {} failed: {}", unit,
                   listings[i].error().display());
      continue;
    }
    for (const MarkedSong& song : select_marked_songs(*listings[i], unit).marked) {
      previews.push_back(
          {song.item.file_no, unit, song.item.title, song.item.title, /*changed=*/true});
    }
  }
  logger->info("preview_repair_encoding: found {} songs needing repair", previews.size());
  return previews_json(previews);
}

}  // namespace vexan::desktop
