/*
 * Gives the title commands their shared progress callback, the marking of changed playlists and
 * the answer for one rewritten song.
 */
#include "desktop/commands/title_batch.h"

#include "desktop/commands/title_forms.h"
#include "desktop/framework/progress_events.h"

namespace vexan::desktop {

// The callback owns its phase text but only refers to the shell, which must outlive it.
core::rename::RenameProgressCallback rename_progress(ShellPort& shell, std::string phase) {
  return [&shell, phase = std::move(phase)](std::uint64_t current, std::uint64_t total,
                                            const std::string& title) {
    (void)emit_rename_progress(shell, RenameProgress{current, total, title, phase});
  };
}

void rewrites_playlists_when_moved(const core::HeldPlayer& player,
                                   const core::Result<core::rename::Rewritten>& rewritten) {
  // Only a success without a new file number stops here; an error goes on, since playlists may
  // already have been written.
  if (rewritten && !rewritten->new_file_no) return;
  for (const std::uint8_t unit : kTitleUnits) player.also_changes(unit);
}

core::Result<Json> rewrite_answer(const core::rename::Rewritten& rewritten) {
  if (std::string note = core::rename::playlist_note(rewritten); !note.empty()) {
    return core::CoreError::other(std::move(note));
  }
  return Json();
}

}  // namespace vexan::desktop
