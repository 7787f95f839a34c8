/*
 * Runs the delete exchange as a chain of steps in which the first failure leaves the lambda. The
 * wrapper around it then sends the abort and hands the error on, so no step has to clean up after
 * itself. The sleeper serves the retries of the opening command.
 */
#include "core/device/delete.h"

#include "core/device/control.h"
#include "core/device/requests.h"
#include "core/protocol/file_record.h"
#include "core/protocol/tokens.h"

namespace vexan::core {

void abort_transfer(Transport& transport) {
  // The abort never replaces the error that made it necessary.
  (void)transport.bulk_out(kBulkOutEndpoint, TokenPacket::abort().bytes());
}

Status delete_file(Transport& transport, std::uint8_t mem_unit, std::uint32_t file_no,
                   Sleeper& sleeper) {
  return aborting_on_failure(transport, [&]() -> Status {
    VEXAN_TRY(send_command(transport, OP_RIO_DELETE, mem_unit, 0, sleeper));
    VEXAN_TRY_ASSIGN(const Bytes started, transport.bulk_in(kBulkInEndpoint, kTokenPacketSize));
    VEXAN_TRY(expect_token(started, kTokenSrioDels, "delete init"));
    // Just the number is set; the other fields keep the defaults of RioFile.
    RioFile target;
    target.file_no = file_no;
    VEXAN_TRY(transport.bulk_out(kBulkOutEndpoint, build_file_record(target)));
    VEXAN_TRY_ASSIGN(const Bytes done, transport.bulk_in(kBulkInEndpoint, kTokenPacketSize));
    VEXAN_TRY(expect_token(done, kTokenSrioDeld, "delete done"));
    return {};
  });
}

}  // namespace vexan::core
