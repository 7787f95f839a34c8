#include "desktop/commands/song_file_commands.h"

#include <filesystem>

#include <fmt/format.h>

#include "core/device/delete.h"
#include "core/device/download.h"
#include "core/files/file_replace.h"
#include "desktop/framework/progress_events.h"

namespace vexan::desktop {

core::Result<Json> download_song(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::uint32_t file_no, args.u32("fileNo"));
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY_ASSIGN(const std::string save_path, args.local_path("savePath"));

  const core::ProgressCallback progress = [&](std::uint32_t transferred, std::uint32_t total) {
    // A lost event never stops the transfer.
    (void)emit_transfer_progress(context.shell, kDownloadProgressEvent, transferred, total);
  };
  // Only the song's exact bytes are saved: a player that answers less than the record's size
  // fails the command, and the target path keeps what it held.
  const core::WholeFileUse use{.what = "song", .outcome = "not saved"};
  VEXAN_TRY_ASSIGN(
      const auto song, context.device_state.with_transport([&](const core::HeldPlayer& player) {
        return core::download_whole_file(player, mem_unit, file_no, use, progress, context.sleeper);
      }));

  // The device lock is free again while the file is written, beside the target and renamed
  // over it once whole.
  const auto written = core::replace_file_contents(std::filesystem::path(save_path), song.data);
  if (!written) {
    return core::CoreError::other(fmt::format("写入文件失败: {}", written.error().text()));
  }
  return Json(nullptr);
}

core::Result<Json> delete_song(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::uint32_t file_no, args.u32("fileNo"));
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY(context.device_state.with_change(mem_unit, [&](core::Transport& transport) {
    return core::delete_file(transport, mem_unit, file_no, context.sleeper);
  }));
  return Json(nullptr);
}

}  // namespace vexan::desktop
