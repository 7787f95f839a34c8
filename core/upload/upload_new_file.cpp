#include "core/upload/upload_new_file.h"

#include "core/device/delete.h"
#include "core/device/slots.h"
#include "core/device/upload.h"
#include "core/upload/precheck_space.h"

namespace vexan::core {

Result<StoredFile> write_new_file(const HeldPlayer& player, std::uint8_t mem_unit, ByteView data,
                                  ByteView record, const NewFileOptions& options,
                                  Sleeper& sleeper) {
  Transport& transport = player.transport();
  VEXAN_TRY(check_unit_has_room(transport, mem_unit, sleeper));
  VEXAN_TRY(precheck_space(transport, mem_unit, data.size(), sleeper));
  if (options.checks_passed) options.checks_passed();
  // The unit's walk as the lock keeps it, taken before the write; the search checks that it
  // still describes the unit before it tells the new file apart by it.
  const FilesBefore before{.walk = player.kept_files(mem_unit), .older = options.older};
  VEXAN_TRY(upload_file_with_record(transport, mem_unit, data, record, sleeper, options.progress));
  return aborting_on_failure(
      transport, [&] { return find_stored_file(transport, mem_unit, record, before, sleeper); });
}

Result<StoredFile> upload_new_file(const HeldPlayer& player, std::uint8_t mem_unit, ByteView data,
                                   const RioFile& record, const NewFileOptions& options,
                                   Sleeper& sleeper) {
  return write_new_file(player, mem_unit, data, build_file_record(record), options, sleeper);
}

}  // namespace vexan::core
