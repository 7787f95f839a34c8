#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/core_error.h"
#include "core/device/transport.h"
#include "core/protocol/file_record.h"
#include "core/result.h"

namespace vexan::testing {

using core::Bytes;
using core::ByteView;
using core::ControlSetup;
using core::CoreError;
using core::Result;
using core::Status;

inline constexpr std::uint32_t kSongType = core::kFileTypeMpg3;
inline constexpr std::uint32_t kPlaylistType = core::kFileTypePlaylist;
inline constexpr std::uint16_t kSlotCount = 3001;  // slots 0..3000 answer a record

// The fields of a file that a test seeds. Numbers left unset are chosen by the player.
struct SimFileInfo {
  std::string name{};
  std::string title{};
  std::string artist{};
  std::string album{};
  std::uint32_t type = kSongType;
  std::uint32_t mod_date = 0;
  std::uint32_t time = 0;
  std::uint32_t bits = 0;
  std::uint32_t bit_rate = 0;
  std::uint32_t word_4 = 0;
  std::uint32_t word_36 = 0;
  // The number the record carries; by default the player's next number.
  std::optional<std::uint32_t> file_no{};
  // The slot the file lies in; by default the lowest free slot from 1 on.
  std::optional<std::uint16_t> slot{};
  // The size the record claims; by default the length of the data.
  std::optional<std::uint32_t> record_size{};
};

// A song (or, with `type`, another file) named after its title, as this system uploads it.
inline SimFileInfo file_info(std::string title, std::uint32_t type = kSongType) {
  SimFileInfo info;
  info.name = "D:\\" + title + ".mp3";
  info.title = std::move(title);
  info.type = type;
  return info;
}

// One stored file as the player keeps it: its 2048-byte record and its data.
struct SimFile {
  std::uint16_t slot = 0;
  std::uint32_t file_no = 0;
  Bytes record{};
  Bytes data{};
};

// One call that reached the player, in the order of arrival.
struct WireEvent {
  enum class Kind : std::uint8_t { ControlIn, ControlOut, BulkOut, BulkIn, Reset };
  Kind kind = Kind::ControlIn;
  ControlSetup setup{};  // control requests only
  // Bulk out and control out: the bytes sent. Bulk in and control in: the bytes answered.
  Bytes data{};
  // Bulk in: the length asked for.
  std::size_t requested = 0;
  // A brief bulk read that found nothing queued.
  bool timed_out = false;
  // The call failed (an injected fault, a vanished device, nothing queued).
  bool failed = false;
};

// A model of an S-Series player on its wire: two memory units (the SD card may be absent),
// file slots, memory records, the control requests and the token exchanges of upload,
// overwrite, download and delete. Every method is thread-safe.
class SimPlayer {
 public:
  SimPlayer();

  // --- The wire ----------------------------------------------------------------------------
  Result<Bytes> control_in(ControlSetup setup);
  Status control_out(ControlSetup setup, ByteView data);
  Status bulk_out(ByteView data);
  // Answers the oldest queued reply, cut to `length`. With nothing queued it fails at once.
  Result<Bytes> bulk_in(std::size_t length);
  // A read that waits only briefly: the oldest queued reply, or none when nothing is queued.
  Result<std::optional<Bytes>> bulk_in_briefly(std::size_t length);
  Status reset();

  // --- Contents ----------------------------------------------------------------------------
  // Seeds a file and answers its file number.
  std::uint32_t add_file(std::uint8_t unit, const SimFileInfo& info, Bytes data);
  // Seeds a playlist ("PLS ") named `name` whose data is the given playlist document.
  std::uint32_t add_playlist(std::uint8_t unit, std::string name, Bytes document);
  // Seeds a slot with a raw record (any bytes, padded or cut to 2048) and data.
  void put_raw_slot(std::uint8_t unit, std::uint16_t slot, Bytes record, Bytes data);
  std::optional<SimFile> file(std::uint8_t unit, std::uint32_t file_no) const;
  // Takes a file away without a wire exchange; false when there is none with that number.
  bool remove_file(std::uint8_t unit, std::uint32_t file_no);
  // Every stored file of the unit in slot order.
  std::vector<SimFile> files(std::uint8_t unit) const;
  // The 256-byte memory record the player answers for the unit.
  Bytes memory_record(std::uint8_t unit) const;
  // Capacity of a unit in bytes; used and free follow from the stored files.
  void set_memory_size(std::uint8_t unit, std::uint32_t total);
  void remove_sd_card();
  void insert_sd_card(std::uint32_t total);
  // The number the next new file gets on the unit.
  void set_next_file_no(std::uint8_t unit, std::uint32_t file_no);
  // New files get the lowest number no file of their unit holds, as some firmware hands them
  // out, instead of the next one in turn.
  void set_lowest_free_file_no(bool lowest);
  // Seconds the host set with the time request, if it did.
  std::optional<std::uint32_t> host_time() const;

  // --- The wire log ------------------------------------------------------------------------
  std::vector<WireEvent> wire_log() const;
  void clear_wire_log();
  // On by default; off, nothing is recorded (long transfers in benchmarks).
  void set_wire_logging(bool enabled);
  // Replies queued and not read yet (a finished exchange leaves none).
  std::size_t pending_replies() const;
  // Blocks whose checksum did not match the announced one.
  std::size_t checksum_errors() const;
  // Exchanges the host abandoned with "CRIOABRT".
  std::size_t aborts() const;

  // --- Faults ------------------------------------------------------------------------------
  // The next `times` control requests with this request code, after `after` of them answered
  // as usual, answer `reply` as their status.
  void inject_status(std::uint8_t request, Bytes reply, int times = 1, int after = 0);
  // Wire calls number n .. n + times - 1, counted from 1 from this moment over every kind of
  // call, fail with `error` and have no effect.
  void fail_call(std::size_t n, CoreError error, int times = 1);
  // The n-th bulk read from this moment (counted from 1) answers `reply` in place of the queued
  // one, which is consumed all the same.
  void replace_reply(std::size_t n, Bytes reply);
  // The n-th bulk read from this moment answers only the first `length` bytes of its reply.
  void truncate_reply(std::size_t n, std::size_t length);
  // Every later call fails with "<step>: device disconnected" USB errors that say the device
  // is gone.
  void disconnect();
  // The power goes when wire call n (counted from 1 from this moment over every kind of call)
  // arrives: that call and every later one fail as after `unplug`, which the player now is,
  // with what it had stored until then; `plug_in` brings it back.
  void cut_power_at_call(std::size_t n);

  // --- Plugging ----------------------------------------------------------------------------
  // The player loses power: replies it had queued and the exchange it was in are gone.
  void power_loss();
  // Pulled out: power is lost, every call fails as after `disconnect` until `plug_in`.
  void unplug();
  // Plugged in again with the same contents, as a new device: links to the old one stay dead.
  void plug_in();
  bool plugged_in() const;
  // Counts the times the player was plugged in again; a link notes it when it opens.
  std::uint64_t plug_count() const;
  // The overwrite is acknowledged, but the stored title stays the old one.
  void set_ignore_overwrite_title(bool ignore);
  // Stored records get this modification date instead of the host's.
  void set_mod_date_override(std::optional<std::uint32_t> mod_date);
  // Downloads of files whose data is shorter than their record's size answer "SRIODONE" once
  // the data is used up (the default); when false, zero blocks are served instead.
  void set_done_when_data_ends(bool done);

 private:
  struct Unit {
    bool present = true;
    std::uint32_t total = 0;
    std::uint32_t next_file_no = 1;
    std::map<std::uint16_t, SimFile> slots;
  };

  enum class Exchange : std::uint8_t {
    Idle,
    WriteExpectPacket,  // upload or overwrite: "CRIODATA" or "CRIOINFO"
    WriteExpectBlock,
    WriteExpectRecord,
    WriteExpectFinalize,
    ReadExpectRecord,
    ReadBlocks,
    DeleteExpectRecord,
  };

  struct Transfer {
    std::uint8_t unit = 0;
    bool overwrite = false;
    std::uint16_t overwrite_index = 0;
    std::uint32_t announced_crc = 0;
    Bytes data;
    // Download: the file being read and the blocks served so far.
    std::uint32_t file_no = 0;
    std::size_t blocks_served = 0;
  };

  struct CallFault {
    std::size_t first = 0;
    std::size_t last = 0;
    CoreError error;
  };

  struct ReplyFault {
    std::size_t nth = 0;
    std::optional<Bytes> replace;
    std::optional<std::size_t> truncate;
  };

  // Fills in a bulk read's event and counts the call; a failure for it is recorded here.
  std::optional<CoreError> begin_bulk_in(WireEvent& event, std::size_t length);
  // Counts the call and answers an injected or disconnected failure for it.
  std::optional<CoreError> take_call_fault(const std::string& step);
  Bytes control_reply(ControlSetup setup);
  // False when the data fits no step of the current exchange (the player stalls).
  bool handle_bulk_out(ByteView data);
  void record(WireEvent event);
  void start_transfer(std::uint16_t unit);
  void queue(Bytes reply);
  void finish_write(ByteView record);
  void serve_block();
  void abort_exchange();
  void power_loss_locked();
  Bytes memory_record_locked(std::uint8_t unit) const;
  std::uint32_t used(const Unit& unit) const;
  SimFile* find_file(std::uint8_t unit, std::uint32_t file_no);
  bool erase_file(std::uint8_t unit, std::uint32_t file_no);
  SimFile* overwrite_target();
  std::uint16_t free_slot(const Unit& unit) const;
  // The number a file written now gets on the unit.
  std::uint32_t new_file_no(Unit& unit) const;

  mutable std::mutex mutex_;
  Unit units_[2];
  std::deque<Bytes> replies_;
  std::vector<WireEvent> log_;
  bool logging_ = true;
  Exchange exchange_ = Exchange::Idle;
  Transfer transfer_;
  std::optional<std::uint32_t> host_time_;
  std::size_t checksum_errors_ = 0;
  std::size_t aborts_ = 0;

  std::size_t calls_ = 0;
  std::size_t bulk_ins_ = 0;
  bool disconnected_ = false;
  bool unplugged_ = false;
  std::optional<std::size_t> power_cut_at_;
  std::uint64_t plug_count_ = 0;
  std::vector<CallFault> call_faults_;
  std::vector<ReplyFault> reply_faults_;
  std::map<std::uint8_t, std::deque<std::optional<Bytes>>> status_faults_;
  bool ignore_overwrite_title_ = false;
  std::optional<std::uint32_t> mod_date_override_;
  bool lowest_free_file_no_ = false;
  bool done_when_data_ends_ = true;
};

}  // namespace vexan::testing
