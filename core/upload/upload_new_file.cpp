#include "core/upload/upload_new_file.h"

#include "core/device/delete.h"
#include "core/device/slots.h"
#include "core/device/upload.h"
#include "core/upload/precheck_space.h"

namespace vexan::core {

Status write_new_file(Transport& transport, std::uint8_t mem_unit, ByteView data, ByteView record,
                      const ProgressCallback& progress, Sleeper& sleeper,
                      const std::function<void()>& checks_passed) {
  VEXAN_TRY(check_unit_has_room(transport, mem_unit, sleeper));
  VEXAN_TRY(precheck_space(transport, mem_unit, data.size(), sleeper));
  if (checks_passed) checks_passed();
  return upload_file_with_record(transport, mem_unit, data, record, sleeper, progress);
}

Result<std::uint32_t> upload_new_file(Transport& transport, std::uint8_t mem_unit, ByteView data,
                                      const RioFile& record, const ProgressCallback& progress,
                                      Sleeper& sleeper,
                                      const std::function<void()>& checks_passed) {
  VEXAN_TRY(write_new_file(transport, mem_unit, data, build_file_record(record), progress, sleeper,
                           checks_passed));
  return aborting_on_failure(
      transport, [&] { return find_uploaded_file_no(transport, mem_unit, record, sleeper); });
}

}  // namespace vexan::core
