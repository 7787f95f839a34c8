/*
 * Runs the write conversation that upload and overwrite share, strictly in turn: request, two
 * opening tokens, blocks, record, finalising request. Each step waits for the one before, and the
 * first failure returns at once, leaving the abort to the caller. The WriteExchange argument
 * supplies the request and its wording, so the order of steps is the same for both kinds.
 */
#include "core/device/write_exchange.h"

#include <algorithm>
#include <array>
#include <string>

#include <fmt/format.h>

#include "core/device/control.h"
#include "core/device/device_log.h"
#include "core/device/requests.h"
#include "core/protocol/block_crc.h"
#include "core/protocol/tokens.h"

namespace vexan::core {
namespace {

// A failed read comes back as the transport's own error; a wrong token becomes expect_token's
// error, carrying the context.
Status expect_reply(Transport& transport, std::string_view token, const std::string& context) {
  VEXAN_TRY_ASSIGN(const Bytes reply, transport.bulk_in(kBulkInEndpoint, kTokenPacketSize));
  return expect_token(reply, token, context);
}

}  // namespace

Status run_write_exchange(Transport& transport, const WriteExchange& exchange, ByteView data,
                          ByteView record, const ProgressCallback& progress, Sleeper& sleeper) {
  const auto logger = device_logger();
  const std::string kind(exchange.kind);
  VEXAN_TRY(send_command(transport, exchange.request, exchange.value, exchange.index, sleeper));
  VEXAN_TRY(expect_reply(transport, kTokenSrioRdy, kind + " init"));
  VEXAN_TRY(expect_reply(transport, kTokenSrioData, kind + " ready"));
  logger->info("{}_file: device ready, starting data transfer", kind);

  const auto total = static_cast<std::uint32_t>(data.size());
  std::uint32_t transferred = 0;
  // Rounds up: 16385 bytes give (16385 + 16383) / 16384 = 2 blocks, and empty data gives 0, so the
  // loop is skipped.
  const std::size_t blocks = (data.size() + kBlockSize - 1) / kBlockSize;
  // Only a short last block is copied, into this zero-filled buffer.
  std::array<std::uint8_t, kBlockSize> padded{};
  for (std::size_t i = 0; i < blocks; ++i) {
    const std::size_t offset = i * kBlockSize;
    const std::size_t length = std::min(kBlockSize, data.size() - offset);
    ByteView block = data.subspan(offset, length);
    if (length < kBlockSize) {
      std::copy(block.begin(), block.end(), padded.begin());
      block = padded;
    }
    // The checksum covers the padded block, zero fill included, because that is what follows on
    // the wire.
    VEXAN_TRY(transport.bulk_out(kBulkOutEndpoint, TokenPacket::data(block_crc(block)).bytes()));
    VEXAN_TRY(transport.bulk_out(kBulkOutEndpoint, block));
    VEXAN_TRY_ASSIGN(const Bytes reply, transport.bulk_in(kBulkInEndpoint, kTokenPacketSize));
    // Only a wrong token is reworded with the block's offset; transport failures above return
    // unchanged.
    if (Status accepted = expect_token(reply, kTokenSrioData, kind + " block"); !accepted) {
      const std::string reason = accepted.error().display();
      if (exchange.log_stages) {
        logger->error("{}_file: block {}/{} at offset {} failed: {}", kind, i + 1, blocks, offset,
                      reason);
      }
      return CoreError::device(fmt::format("{} block at offset {}: {}", kind, offset, reason));
    }
    // Counts real bytes without padding, so for 16385 the last report is 16385 of 16385.
    transferred = saturating_add(transferred, length);
    if (progress) progress(transferred, total);
  }
  if (exchange.log_stages) {
    logger->info("{}_file: data transfer complete ({} blocks, {} bytes), sending header", kind,
                 blocks, transferred);
  }

  VEXAN_TRY(transport.bulk_out(kBulkOutEndpoint, TokenPacket::info().bytes()));
  VEXAN_TRY(transport.bulk_out(kBulkOutEndpoint, record));
  // The player's answer to the record is not looked at.
  VEXAN_TRY(transport.bulk_in(kBulkInEndpoint, kTokenPacketSize));
  if (exchange.log_stages) logger->info("{}_file: header accepted, finalizing", kind);
  VEXAN_TRY(send_command(transport, OP_RIO_FINALIZE, 0, 0, sleeper));
  return {};
}

}  // namespace vexan::core
