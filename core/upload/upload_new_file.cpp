#include "core/upload/upload_new_file.h"

#include <optional>

#include "core/device/delete.h"
#include "core/device/slots.h"
#include "core/device/upload.h"

namespace vexan::core {

Result<std::uint32_t> upload_new_file(Transport& transport, std::uint8_t mem_unit, ByteView data,
                                      const RioFile& record, const ProgressCallback& progress,
                                      Sleeper& sleeper) {
  VEXAN_TRY(upload_file(transport, mem_unit, data, record, std::nullopt, progress, sleeper));
  return aborting_on_failure(
      transport, [&] { return find_uploaded_file_no(transport, mem_unit, record, sleeper); });
}

}  // namespace vexan::core
