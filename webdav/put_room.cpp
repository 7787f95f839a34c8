/*
 * Tells whether a PUT's body fits its unit. put_unit() picks the unit from the path,
 * read_put_room() reads that unit's memory record once, and refuse() measures lengths against the
 * copy, so it can be asked repeatedly while a chunked body grows.
 */
#include "webdav/put_room.h"

#include <fmt/format.h>

#include "core/device/slots.h"
#include "core/upload/precheck_space.h"
#include "webdav/failure_status.h"

namespace vexan::webdav {

using namespace dav_path;

std::optional<DavResponse> PutRoom::refuse(std::uint64_t length) const {
  if (!mem_ || !mem_->present()) return std::nullopt;
  // The body's tag is not known yet, so its whole length is counted, tag included.
  const core::Status room = core::check_free_space(*mem_, mem_unit_, length);
  if (room) return std::nullopt;
  return text_answer(failure_status(room.error(), FailedStep::Upload),
                     fmt::format("上传失败: {}", room.error().text()));
}

std::optional<std::uint8_t> put_unit(const DavPath& path) {
  if (const auto* storage = std::get_if<Storage>(&path)) return storage->mem_unit;
  if (const auto* song = std::get_if<SongFile>(&path)) return song->mem_unit;
  // A song put into a playlist's folder goes to internal memory, whichever unit the playlist file
  // itself is on.
  if (std::holds_alternative<Playlist>(path)) return std::uint8_t{0};
  return std::nullopt;
}

std::variant<PutRoom, DavResponse> read_put_room(core::Transport& transport,
                                                 std::uint8_t mem_unit) {
  const auto mem = core::get_mem_info(transport, mem_unit);
  if (!mem) return failure_answer(mem.error(), FailedStep::Read);
  return PutRoom(*mem, mem_unit);
}

}  // namespace vexan::webdav
