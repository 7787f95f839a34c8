/*
 * Repairs the title encoding of songs on the player: one song, a chosen list, or all songs marked
 * for it on both units. The single repair runs inside `with_change` and answers like a rename. The
 * other two run `repair_items` through `run_title_batch`, which gives one result per song.
 * Repairing everything first lists the units and builds its work list, and only then starts the
 * batch.
 */
#include "desktop/commands/repair_commands.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "core/device/slots.h"
#include "core/log.h"
#include "core/rename/rename_song.h"
#include "desktop/commands/repair_selection.h"
#include "desktop/commands/title_batch.h"
#include "desktop/commands/title_forms.h"

namespace vexan::desktop {
namespace {

using core::rename::BatchRenameResult;
using core::titles::RenameItemInput;
using Results = std::vector<BatchRenameResult>;

constexpr const char* kRepairPhase = "修复编码";

std::shared_ptr<spdlog::logger> commands_logger() {
  return core::log::get("vexan_desktop::commands");
}

// Repairs the items in order; each song's event goes out before its repair.
Results repair_items(CommandContext& context, core::Transport& transport,
                     const std::vector<RenameItemInput>& items) {
  const auto progress = rename_progress(context.shell, kRepairPhase);
  Results results;
  results.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The unit is taken from each item, so one list may mix songs of both units.
    const RenameItemInput& item = items[i];
    // The count starts at 1: three items are reported as 1, 2 and 3 of 3.
    progress(i + 1, items.size(), item.title);
    const core::Result<core::rename::Rewritten> repaired = core::rename::repair_song_encoding(
        transport, item.mem_unit, item.file_no, context.sleeper, context.clock);
    // The same title fills both the old and the new field. The last field holds the error text
    // after a failure and the playlist note after a success, so a successful row may carry a text
    // too. A failure is only recorded and the loop goes on.
    results.push_back(
        {item.file_no, item.mem_unit, repaired.ok(), item.title, item.title,
         repaired ? core::rename::playlist_note(*repaired) : repaired.error().display()});
  }
  return results;
}

}  // namespace

core::Result<Json> repair_song_encoding(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::uint32_t file_no, args.u32("fileNo"));
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY_ASSIGN(const core::rename::Rewritten rewritten,
                   context.device_state.with_change(mem_unit, [&](const core::HeldPlayer& player) {
                     // The qualified name calls the core function, not this command of the same
                     // name.
                     auto rewritten = core::rename::repair_song_encoding(
                         player.transport(), mem_unit, file_no, context.sleeper, context.clock);
                     rewrites_playlists_when_moved(player, rewritten);
                     return rewritten;
                   }));
  // The song was rewritten even where its playlists could not follow: the note is the answer.
  return rewrite_answer(rewritten);
}

core::Result<Json> repair_all_songs_encoding(CommandContext& context, const CommandArgs& /*args*/) {
  VEXAN_TRY_ASSIGN(
      const auto listings,
      for_each_title_unit(context.device_state, [&](core::Transport& transport, std::uint8_t unit) {
        return core::list_files(transport, unit, context.sleeper);
      }));
  const auto logger = commands_logger();
  Results failed_listings;
  std::vector<RenameItemInput> work;
  for (std::size_t i = 0; i < listings.size(); ++i) {
    const std::uint8_t unit = kTitleUnits[i];
    if (!listings[i]) {
      // This row stands for a whole unit, not a song, hence file number 0 and empty titles. It
      // puts the failure into the answer, where the user interface can show it, and the other unit
      // is still repaired.
      failed_listings.push_back(
          {0, unit, false, "", "",
           fmt::format("列出 mem_unit {} 失败: {}", unit, listings[i].error().display())});
      continue;
    }
    const RepairSelection selection = select_marked_songs(*listings[i], unit);
    for (const MarkedSong& song : selection.marked) {
      // Bit 0 is the mark, so bits such as 0x1 and 0x111 both qualify.
      logger->info(
          "repair_all_songs_encoding: mem_unit={} file_no={} title={} bits=0x{:x} -> needs repair "
          "(bit0=1)",
          unit, song.item.file_no, song.item.title, song.bits);
      work.push_back(song.item);
    }
    // Skipped songs are those without the mark: with 5 songs of which 2 are marked, the line says
    // total=5 and skipped=3.
    logger->info("repair_all_songs_encoding: mem_unit={} total={} to_repair_in_this_mu skipped={}",
                 unit, selection.songs, selection.songs - selection.marked.size());
  }
  logger->info("repair_all_songs_encoding: total to repair across both mem_units = {}",
               work.size());
  // The batch runs even when `work` is empty, so rows for failed listings still reach the answer.
  return run_title_batch(context, [&](core::Transport& transport) {
    // The lines of failed listings come first.
    Results lines = failed_listings;
    const Results repaired = repair_items(context, transport, work);
    lines.insert(lines.end(), repaired.begin(), repaired.end());
    return lines;
  });
}

core::Result<Json> repair_selected_encoding(CommandContext& context, const CommandArgs& args) {
  // The items are repaired as given; the marks are not consulted here.
  VEXAN_TRY_ASSIGN(const auto items, rename_items_arg(args));
  commands_logger()->info("repair_selected_encoding: start, {} items", items.size());
  return run_title_batch(
      context, [&](core::Transport& transport) { return repair_items(context, transport, items); });
}

}  // namespace vexan::desktop
