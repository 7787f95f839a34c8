#include "sync/sync_mirror.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "core/device/delete.h"
#include "core/device/slots.h"
#include "core/id3/upload_record.h"
#include "core/playlist/playlist_edits.h"
#include "core/protocol/file_record.h"
#include "core/upload/upload_mp3.h"
#include "sync/sync_local_scan.h"
#include "sync/sync_run_claim.h"

namespace vexan::sync {
namespace {

namespace fs = std::filesystem;

using DeviceMap = std::unordered_map<std::string, std::uint32_t>;
using LocalMap = std::unordered_map<std::string, fs::path>;

constexpr std::array<std::uint8_t, 3> kEntryFlags = {0, 0, 0};

core::CoreError failure(std::string text) {
  return core::CoreError::other(std::move(text));
}

// A step that found no player ends the run: every later step would find none either.
bool is_no_player(const core::CoreError& error) {
  return error.refused() == core::CoreError::Refusal::NoPlayer;
}

// Device name to file number of the unit's songs; a name stands for the record listed last.
// An SD card that is not in lists as empty, which would pass for a card to fill: the run ends
// with the reason instead, before anything is changed or stamped.
core::Result<DeviceMap> list_device_songs(SyncContext& context, std::uint8_t mem_unit) {
  return context.device.with_transport(
      [&](const core::HeldPlayer& player) -> core::Result<DeviceMap> {
        if (mem_unit != 0) {
          VEXAN_TRY(core::get_present_mem_info(player.transport(), mem_unit, context.sleeper));
        }
        // The unit's shared walk: a fresh one that the page or the share made, else one made now
        // and kept for them.
        VEXAN_TRY_ASSIGN(const core::UnitFiles records, player.files(mem_unit, context.sleeper));
        DeviceMap songs;
        for (const auto& record : *records) {
          if (record.type == core::kFileTypeMpg3) {
            songs.insert_or_assign(device_name(record.name), record.file_no);
          }
        }
        return songs;
      });
}

// One local MP3 file and the device name its song comes back with once uploaded.
struct LocalSong {
  std::string name;
  fs::path path;
  std::string stored_name;
};

// The device name of a song uploaded from `local_name`, read back through the record codec:
// the record keeps only 64 bytes of "D:\" and the name, and the reader may take a name of
// Latin-1 letters for another encoding. Comparing with this form keeps such a song from being
// deleted and uploaded again on every run.
std::string stored_device_name(const std::string& local_name) {
  core::RioFile record;
  record.name = core::device_record_name(local_name);
  const auto read_back = core::parse_rio_file(core::build_file_record(record));
  return read_back ? device_name(read_back->name) : local_name;
}

// The folder's songs, one per stored name. Names that share their first 61 bytes come back
// from the player as one name: of such files only the first by name is mirrored, the others
// are answered in `collided`, so that no two songs stand for one name.
struct LocalSongs {
  std::vector<LocalSong> songs;
  std::vector<std::string> collided;
};

LocalSongs local_songs(const LocalMap& local) {
  std::vector<LocalSong> all;
  all.reserve(local.size());
  for (const auto& [name, path] : local) all.push_back({name, path, stored_device_name(name)});
  std::ranges::sort(all, {}, &LocalSong::name);
  LocalSongs result;
  std::unordered_set<std::string> stored;
  for (auto& song : all) {
    if (stored.insert(song.stored_name).second) {
      result.songs.push_back(std::move(song));
    } else {
      result.collided.push_back(std::move(song.name));
    }
  }
  return result;
}

std::vector<std::pair<std::string, fs::path>> local_only(const std::vector<LocalSong>& local,
                                                         const DeviceMap& device) {
  std::vector<std::pair<std::string, fs::path>> entries;
  for (const auto& song : local) {
    if (!device.contains(song.stored_name)) entries.emplace_back(song.name, song.path);
  }
  return entries;
}

std::vector<std::pair<std::string, std::uint32_t>> device_only(
    const DeviceMap& device, const std::vector<LocalSong>& local) {
  std::unordered_set<std::string> stored;
  for (const auto& song : local) stored.insert(song.stored_name);
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  for (const auto& [name, file_no] : device) {
    if (!stored.contains(name)) entries.emplace_back(name, file_no);
  }
  return entries;
}

// Keeps in `planned` only the deletions the user confirmed; answers the names of the others.
std::vector<std::string> leave_unconfirmed(
    std::vector<std::pair<std::string, std::uint32_t>>& planned,
    const std::vector<std::string>& confirmed) {
  const std::unordered_set<std::string> allowed(confirmed.begin(), confirmed.end());
  std::vector<std::string> left;
  std::erase_if(planned, [&](const auto& entry) {
    if (allowed.contains(entry.first)) return false;
    left.push_back(entry.first);
    return true;
  });
  return left;
}

// Deletes the device-only songs; ends the run when the player is gone.
core::Status delete_songs(SyncContext& context, std::uint8_t mem_unit,
                          const std::vector<std::pair<std::string, std::uint32_t>>& songs,
                          SyncReport& report) {
  for (const auto& [name, number] : songs) {
    // A step of its own for each song, so that commands may run in between. (A lambda takes
    // a copy, not the binding, which clang 14 cannot capture.)
    const std::uint32_t file_no = number;
    const auto deleted = context.device.with_change(mem_unit, [&](core::Transport& transport) {
      return core::delete_file(transport, mem_unit, file_no, context.sleeper);
    });
    if (deleted) {
      report.deleted.push_back(name);
    } else if (is_no_player(deleted.error())) {
      return deleted.error();
    } else {
      report.errors.push_back(fmt::format("删除 {} 失败: {}", name, deleted.error().display()));
    }
  }
  return {};
}

core::Result<core::StoredFile> upload_song(SyncContext& context, std::uint8_t mem_unit,
                                           const fs::path& path) {
  return context.device.with_change(mem_unit, [&](const core::HeldPlayer& player) {
    // No title rule applies to a mirrored song, and a run sends no progress events.
    return core::upload_mp3(player, mem_unit, path, core::UploadTextOptions{}, {}, context.sleeper,
                            context.clock);
  });
}

// Appends the uploaded song to the rule's playlist; ends the run when the player is gone. A song
// whose number was not told apart stays out of it (a later run's completion adds it by name).
core::Status add_to_playlist(SyncContext& context, const SyncRule& rule,
                             const core::StoredFile& song, const std::string& name,
                             SyncReport& report) {
  const auto added = context.device.with_change(rule.mem_unit, [&](core::Transport& transport) {
    return core::playlist::add_new_song_to_playlist(transport, song, rule.mem_unit,
                                                    *rule.playlist_file_no, rule.mem_unit,
                                                    kEntryFlags, context.sleeper, context.clock);
  });
  if (!added && is_no_player(added.error())) return added.error();
  if (!added) {
    report.errors.push_back(fmt::format("加入歌单 {} 失败: {}", name, added.error().display()));
  }
  return {};
}

core::Status upload_songs(SyncContext& context, const SyncRule& rule,
                          const std::vector<std::pair<std::string, fs::path>>& songs,
                          SyncReport& report) {
  for (const auto& [name, path] : songs) {
    const auto uploaded = upload_song(context, rule.mem_unit, path);
    if (!uploaded) {
      report.errors.push_back(fmt::format("上传 {} 失败: {}", name, uploaded.error().display()));
      continue;
    }
    report.added.push_back(name);
    if (rule.playlist_file_no) {
      VEXAN_TRY(add_to_playlist(context, rule, *uploaded, name, report));
    }
  }
  return {};
}

// The folder's songs that were on the unit before the run, by local name and file number, which
// a run that was cut after an upload and before its playlist step left out of the playlist.
std::vector<std::pair<std::string, std::uint32_t>> songs_on_unit(
    const std::vector<LocalSong>& local, const DeviceMap& device) {
  std::vector<std::pair<std::string, std::uint32_t>> songs;
  for (const auto& song : local) {
    if (const auto found = device.find(song.stored_name); found != device.end()) {
      songs.emplace_back(song.name, found->second);
    }
  }
  return songs;
}

// Makes sure every song of the folder that is on the unit is in the rule's playlist, in one
// rewrite of it; ends the run when the player is gone.
core::Status complete_playlist(SyncContext& context, const SyncRule& rule,
                               const std::vector<std::pair<std::string, std::uint32_t>>& songs,
                               SyncReport& report) {
  if (songs.empty()) return {};
  std::vector<std::uint32_t> file_nos;
  file_nos.reserve(songs.size());
  for (const auto& song : songs) file_nos.push_back(song.second);
  const auto added = context.device.with_change(rule.mem_unit, [&](core::Transport& transport) {
    return core::playlist::add_missing_songs_to_playlist(
        transport, file_nos, rule.mem_unit, *rule.playlist_file_no, rule.mem_unit, kEntryFlags,
        context.sleeper, context.clock);
  });
  if (!added && is_no_player(added.error())) return added.error();
  if (!added) {
    const std::string names = songs.size() == 1
                                  ? songs.front().first
                                  : fmt::format("{} 等 {} 首", songs.front().first, songs.size());
    report.errors.push_back(fmt::format("加入歌单 {} 失败: {}", names, added.error().display()));
  }
  return {};
}

std::uint64_t unix_seconds(const core::Clock& clock) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

// Records the end of the run on the rule as the store holds it now; a rule deleted meanwhile
// (or a store that no longer reads) is left alone, and a failed write goes unreported.
void stamp_rule(const SyncRuleStore& store, const std::string& rule_id, std::uint64_t now) {
  (void)store.modify([&](std::vector<SyncRule>& rules) {
    const auto rule = std::ranges::find(rules, rule_id, &SyncRule::id);
    if (rule == rules.end()) return false;
    rule->last_sync_at = now;
    return true;
  });
}

}  // namespace

Json to_json(const SyncReport& report) {
  Json object = Json::object();
  object["added"] = report.added;
  object["deleted"] = report.deleted;
  object["skipped"] = report.skipped;
  object["errors"] = report.errors;
  if (report.not_deleted) object["not_deleted"] = *report.not_deleted;
  return object;
}

std::string device_name(const std::string& record_name) {
  const auto separator = record_name.find_last_of("\\/");
  return separator == std::string::npos ? record_name : record_name.substr(separator + 1);
}

core::Result<SyncReport> mirror_sync(
    SyncContext& context, const SyncRuleStore& store, const std::string& rule_id, SyncMode mode,
    const std::optional<std::vector<std::string>>& confirmed_deletes) {
  const SyncRunClaim claim(rule_id);
  if (!claim.held()) return failure("该规则正在同步");
  const bool dry_run = mode == SyncMode::DryRun;
  const auto rules = store.load();
  const auto found = std::ranges::find(rules, rule_id, &SyncRule::id);
  if (found == rules.end()) return failure("同步规则不存在");
  const SyncRule rule = *found;

  const LocalScan scan = scan_local_mp3s(rule.local_path);
  // Mirroring a folder that cannot be read would delete every song of the unit.
  if (!scan.root_usable) {
    return failure(fmt::format("本地文件夹不存在或无法读取: {}", rule.local_path));
  }

  VEXAN_TRY_ASSIGN(const DeviceMap device, list_device_songs(context, rule.mem_unit));

  const auto [local, collided] = local_songs(scan.files);
  SyncReport report;
  auto to_delete = device_only(device, local);
  if (confirmed_deletes) {
    report.not_deleted = leave_unconfirmed(to_delete, *confirmed_deletes);
  }
  const auto to_upload = local_only(local, device);
  if (!scan.complete && !to_delete.empty()) {
    // Songs whose files lie in the unread part would be deleted for nothing.
    report.errors.push_back("本地文件夹未能完整读取，未删除设备上的歌曲");
  } else if (dry_run) {
    for (const auto& [name, file_no] : to_delete) report.deleted.push_back(name);
  } else {
    VEXAN_TRY(delete_songs(context, rule.mem_unit, to_delete, report));
  }
  if (dry_run) {
    for (const auto& [name, path] : to_upload) report.added.push_back(name);
  } else {
    VEXAN_TRY(upload_songs(context, rule, to_upload, report));
    if (rule.playlist_file_no) {
      VEXAN_TRY(complete_playlist(context, rule, songs_on_unit(local, device), report));
    }
  }

  for (const auto& song : local) {
    if (device.contains(song.stored_name)) report.skipped.push_back(song.name);
  }
  // Another file of the folder stands for the stored name these would get.
  report.skipped.insert(report.skipped.end(), collided.begin(), collided.end());
  // A dry run only tells what a run would do: the unit and the rule stay as they are.
  if (dry_run) return report;

  stamp_rule(store, rule.id, unix_seconds(context.clock));
  return report;
}

}  // namespace vexan::sync
