#include "desktop/commands/upload_commands.h"

#include <filesystem>
#include <vector>

#include <fmt/format.h>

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

core::ProgressCallback upload_progress(ShellPort& shell) {
  return [&shell](std::uint32_t transferred, std::uint32_t total) {
    // A lost event never stops the upload.
    (void)emit_transfer_progress(shell, kUploadProgressEvent, transferred, total);
  };
}

// A unit has 3000 file slots. With all of them taken a player may put a new file over the one
// in the last slot, so an upload that a fresh listing shows to be one too many is refused
// before anything is sent.
constexpr std::size_t kUnitFileLimit = 3000;

core::Status check_unit_has_room(const DeviceState& state, std::uint8_t mem_unit) {
  const auto songs = state.song_cache().fresh(mem_unit);
  if (songs && songs->size() >= kUnitFileLimit) {
    return core::CoreError::other(fmt::format("设备文件数已达上限 ({})", kUnitFileLimit));
  }
  return {};
}

}  // namespace

core::Result<Json> upload_song(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::string path, args.local_path("path"));
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY_ASSIGN(const auto options, read_text_options(args));
  VEXAN_TRY(check_unit_has_room(context.device_state, mem_unit));

  VEXAN_TRY_ASSIGN(const std::uint32_t file_no,
                   context.device_state.with_transport([&](core::Transport& transport) {
                     return core::upload_mp3(transport, mem_unit, std::filesystem::path(path),
                                             options, upload_progress(context.shell),
                                             context.sleeper, context.clock);
                   }));
  context.device_state.invalidate_song_cache(mem_unit);
  return Json(file_no);
}

core::Result<Json> upload_song_batch(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const auto texts, args.local_path_list("paths"));
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY_ASSIGN(const auto options, read_text_options(args));

  if (const core::Status room = check_unit_has_room(context.device_state, mem_unit); !room) {
    std::vector<BatchUploadResult> refused;
    for (const std::string& path : texts)
      refused.push_back({path, false, -1, room.error().display()});
    return to_json_array(refused);
  }

  const std::vector<std::filesystem::path> paths(texts.begin(), texts.end());
  using Items = std::vector<core::BatchUploadItem>;
  VEXAN_TRY_ASSIGN(
      const Items items,
      context.device_state.with_transport([&](core::Transport& transport) -> core::Result<Items> {
        return core::upload_mp3_batch(transport, mem_unit, paths, options,
                                      upload_progress(context.shell), context.sleeper,
                                      context.clock);
      }));
  context.device_state.invalidate_song_cache(mem_unit);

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
