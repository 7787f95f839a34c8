#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/device/device_lock.h"
#include "core/rename/batch_rename.h"
#include "core/rename/playlists_follow.h"
#include "core/result.h"
#include "desktop/commands/title_forms.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"
#include "desktop/framework/shell_port.h"

namespace vexan::desktop {

// The memory units the whole-player title tools walk, in this order.
inline constexpr std::array<std::uint8_t, 2> kTitleUnits = {0, 1};

// Broadcasts "rename-progress" with the given phase; a lost event never stops the batch.
core::rename::RenameProgressCallback rename_progress(ShellPort& shell, std::string phase);

// Runs `work(transport, unit)` for units 0 and 1, each in a read step of its own, so other
// commands may run in between. "设备未连接" when either step finds no player; what was
// gathered before is dropped.
template <class Work>
auto for_each_title_unit(core::DeviceLock& device, Work&& work)
    -> core::Result<std::vector<decltype(work(std::declval<core::Transport&>(), std::uint8_t{}))>> {
  using Outcome = decltype(work(std::declval<core::Transport&>(), std::uint8_t{}));
  std::vector<Outcome> outcomes;
  for (const std::uint8_t unit : kTitleUnits) {
    VEXAN_TRY_ASSIGN(Outcome outcome, device.with_transport(
                                          [&](core::Transport& transport) -> core::Result<Outcome> {
                                            return work(transport, unit);
                                          }));
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

// Runs a batch in one change step of units 0 and 1 (whatever the items' units: playlists of
// both may follow a song) and answers the result list.
template <class Batch>
core::Result<Json> run_title_batch(CommandContext& context, Batch&& batch);

// Within the change step of a song's rewrite: a song that moved to a new copy, or a rewrite
// that failed somewhere on the way, may have rewritten the playlists of both units.
void rewrites_playlists_when_moved(const core::HeldPlayer& player,
                                   const core::Result<core::rename::Rewritten>& rewritten);

// The answer of a command that rewrote one song: null, or, when playlists could not follow the
// song to a new copy, that note as its error text, as the batches carry it in their lines.
core::Result<Json> rewrite_answer(const core::rename::Rewritten& rewritten);

template <class Batch>
core::Result<Json> run_title_batch(CommandContext& context, Batch&& batch) {
  using Results = std::vector<core::rename::BatchRenameResult>;
  VEXAN_TRY_ASSIGN(
      const Results results,
      context.device_state.with_change(
          {kTitleUnits[0], kTitleUnits[1]},
          [&](core::Transport& transport) -> core::Result<Results> { return batch(transport); }));
  return results_json(results);
}

}  // namespace vexan::desktop
