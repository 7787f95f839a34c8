#include "sync/sync_mirror.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/protocol/fidl.h"
#include "core/protocol/file_record.h"
#include "sync/sync_test_config.h"
#include "testing/fake_time.h"
#include "testing/memory_device_lock.h"
#include "testing/mpeg_audio.h"
#include "testing/sim_player.h"
#include "testing/sim_transport.h"
#include "testing/temp_folder.h"
#include "testing/wire_summary.h"

namespace vexan::sync {
namespace {

namespace fs = std::filesystem;
using vexan::testing::file_info;
using vexan::testing::MemoryDeviceLock;
using vexan::testing::SimPlayer;
using vexan::testing::SimTransport;

TEST(SyncDeviceName, TextAfterTheLastSeparator) {
  EXPECT_EQ(device_name("D:\\a.mp3"), "a.mp3");
  EXPECT_EQ(device_name("x/y\\z/b.mp3"), "b.mp3");
  EXPECT_EQ(device_name("plain.mp3"), "plain.mp3");
  EXPECT_EQ(device_name("D:\\"), "");
}

// The report with each list sorted: the run's order follows hash maps.
SyncReport sorted(SyncReport report) {
  for (auto* list : {&report.added, &report.deleted, &report.skipped, &report.errors}) {
    std::ranges::sort(*list);
  }
  return report;
}

// The error a run ended with; none when it answered a report.
std::optional<std::string> failure_of(const core::Result<SyncReport>& result) {
  if (result) return std::nullopt;
  return result.error().display();
}

// The file numbers of the unit's songs, as playlist entries name them.
std::set<std::uint32_t> song_entries(const SimPlayer& player, std::uint8_t unit) {
  std::set<std::uint32_t> entries;
  for (const auto& file : player.files(unit)) {
    const auto record = core::parse_rio_file(file.record);
    if (record.ok() && record->type == core::kFileTypeMpg3)
      entries.insert(record->file_no + 0x4000);
  }
  return entries;
}

// The entries of a playlist on unit 0.
std::vector<core::FidlEntry> playlist_entries(const SimPlayer& player, std::uint32_t playlist) {
  const auto entries = core::parse_fidl(player.file(0, playlist)->data);
  EXPECT_TRUE(entries.ok());
  return entries.ok() ? *entries : std::vector<core::FidlEntry>{};
}

// A player behind the device lock, a rule file of its own and a folder to mirror.
class MirrorSync : public ::testing::Test {
 protected:
  MirrorSync() { device_.keep_walks(monotonic_); }

  void SetUp() override { fs::create_directories(folder()); }

  fs::path folder() const { return config_.root() / "music"; }

  void song_file(const fs::path& relative, std::size_t bytes = 1000) {
    const fs::path path = folder() / relative;
    fs::create_directories(path.parent_path());
    vexan::testing::write_file(path, vexan::testing::mpeg_audio(bytes));
  }

  void rule(const std::string& path, int unit, const std::string& playlist = "null") {
    config_.write_rules(
        fmt::format(R"([{{"id":"r1","local_path":{},"mem_unit":{},"playlist_file_no":{}}}])",
                    Json(path).dump(), unit, playlist));
  }

  core::Result<SyncReport> run(
      const std::string& id = "r1", SyncMode mode = SyncMode::Run,
      const std::optional<std::vector<std::string>>& confirmed_deletes = std::nullopt) {
    SyncContext context{device_, clock_, sleeper_};
    return mirror_sync(context, store_, id, mode, confirmed_deletes);
  }

  SyncReport report_of(const core::Result<SyncReport>& result) {
    if (!result) {
      ADD_FAILURE() << result.error().display();
      return {};
    }
    return sorted(*result);
  }

  std::set<std::string> song_names(std::uint8_t unit) const {
    std::set<std::string> names;
    for (const auto& file : player_.files(unit)) {
      const auto record = core::parse_rio_file(file.record);
      if (record.ok() && record->type == core::kFileTypeMpg3) names.insert(record->name);
    }
    return names;
  }

  Json stored_rule() const { return Json::parse(*config_.read_rules()).at(0); }

  // Both units' walks, made now and kept beside the lock as a listing leaves them.
  void walk_units() {
    const auto walked = device_.with_transport([](const core::HeldPlayer& player) -> core::Status {
      VEXAN_TRY(player.files(0));
      VEXAN_TRY(player.files(1));
      return {};
    });
    ASSERT_TRUE(walked.ok()) << walked.error().display();
  }

  testing::TempConfigHome config_;
  const SyncRuleStore store_{config_.config_folder()};
  SimPlayer player_;
  vexan::testing::ManualMonotonicClock monotonic_;
  MemoryDeviceLock device_{std::make_unique<SimTransport>(player_)};
  vexan::testing::FixedClock clock_;
  vexan::testing::CountingSleeper sleeper_;
};

TEST_F(MirrorSync, MixedFolderUploadsDeletesAndSkips) {
  player_.add_file(0, file_info("keep"), core::Bytes(500, 1));
  player_.add_file(0, file_info("gone"), core::Bytes(500, 2));
  const auto playlist = player_.add_playlist(0, "list", core::serialize_fidl({}));
  player_.add_file(1, file_info("other-unit"), core::Bytes(500, 3));
  song_file("keep.mp3");
  song_file("new.mp3");
  song_file("sub/deeper.mp3");
  song_file("LOUD.MP3");
  song_file("cover.jpg");
  rule(folder().native(), 0);
  walk_units();

  EXPECT_EQ(report_of(run()),
            (SyncReport{{"LOUD.MP3", "deeper.mp3", "new.mp3"}, {"gone.mp3"}, {"keep.mp3"}, {}}));
  EXPECT_EQ(song_names(0), (std::set<std::string>{"D:\\keep.mp3", "D:\\new.mp3", "D:\\deeper.mp3",
                                                  "D:\\LOUD.MP3"}));
  EXPECT_TRUE(player_.file(0, playlist).has_value());  // playlists are never touched
  EXPECT_EQ(song_names(1), (std::set<std::string>{"D:\\other-unit.mp3"}));
  // The changed unit's walk goes; the other unit's stays.
  EXPECT_FALSE(device_.walks().filled(0));
  EXPECT_TRUE(device_.walks().filled(1));
  EXPECT_EQ(stored_rule()["last_sync_at"], 1700000000);

  // The next run finds everything in place.
  EXPECT_EQ(report_of(run()),
            (SyncReport{{}, {}, {"LOUD.MP3", "deeper.mp3", "keep.mp3", "new.mp3"}, {}}));
}

TEST_F(MirrorSync, NamesAreComparedByteForByte) {
  player_.add_file(0, file_info("Song"), core::Bytes(500, 2));
  // Two records standing for one name: the one listed last counts, the other stays.
  vexan::testing::SimFileInfo first = file_info("dup");
  first.name = "D:\\dup.mp3";
  const auto older = player_.add_file(0, first, core::Bytes(500, 3));
  vexan::testing::SimFileInfo second = file_info("dup");
  second.name = "E:/folder/dup.mp3";
  const auto newer = player_.add_file(0, second, core::Bytes(500, 4));
  song_file("song.mp3");
  rule(folder().native(), 0);

  EXPECT_EQ(report_of(run()), (SyncReport{{"song.mp3"}, {"Song.mp3", "dup.mp3"}, {}, {}}));
  EXPECT_TRUE(player_.file(0, older).has_value());
  EXPECT_FALSE(player_.file(0, newer).has_value());
}

TEST_F(MirrorSync, RuleNotFound) {
  rule(folder().native(), 0);
  player_.clear_wire_log();
  EXPECT_EQ(failure_of(run("R1")), "同步规则不存在");
  EXPECT_TRUE(player_.wire_log().empty());
}

TEST_F(MirrorSync, MissingOrUnusableFolderTouchesNothing) {
  player_.add_file(0, file_info("keep"), core::Bytes(500, 1));
  song_file("cover.jpg");
  for (const fs::path& path : {folder() / "missing", folder() / "cover.jpg"}) {
    rule(path.native(), 0);
    player_.clear_wire_log();
    EXPECT_EQ(failure_of(run()), fmt::format("本地文件夹不存在或无法读取: {}", path.native()));
    EXPECT_TRUE(player_.wire_log().empty());
    EXPECT_TRUE(stored_rule()["last_sync_at"].is_null());
  }
  EXPECT_EQ(song_names(0), (std::set<std::string>{"D:\\keep.mp3"}));
}

TEST_F(MirrorSync, OneFileAsTheFolder) {
  player_.add_file(0, file_info("gone"), core::Bytes(500, 1));
  song_file("only.mp3");
  song_file("beside.mp3");
  rule((folder() / "only.mp3").native(), 0);
  EXPECT_EQ(report_of(run()), (SyncReport{{"only.mp3"}, {"gone.mp3"}, {}, {}}));
}

TEST_F(MirrorSync, NoDeviceEndsTheRunAfterTheScan) {
  rule(folder().native(), 0);
  device_.replace(nullptr);
  EXPECT_EQ(failure_of(run()), "设备未连接");
  EXPECT_TRUE(stored_rule()["last_sync_at"].is_null());
}

// Without a card the SD unit lists as empty, and every upload would fail: the run says why at
// once, for the dry run too, uploads nothing and leaves the rule unstamped.
TEST_F(MirrorSync, AnAbsentCardEndsTheRunWithTheReason) {
  song_file("a.mp3");
  song_file("b.mp3");
  rule(folder().native(), 1);
  player_.remove_sd_card();
  player_.clear_wire_log();
  const std::string absent = "device error: 内存单元 1 不存在（SD 卡未插入？）";
  EXPECT_EQ(failure_of(run("r1", SyncMode::DryRun)), absent);
  EXPECT_EQ(failure_of(run()), absent);
  EXPECT_TRUE(stored_rule()["last_sync_at"].is_null());
  // Each run asked for the card's memory record and went no further.
  for (const std::string& line : vexan::testing::wire_summary(player_.wire_log())) {
    EXPECT_FALSE(line.starts_with("control_in 0x69") || line.starts_with("bulk_out")) << line;
  }

  player_.insert_sd_card(8 << 20);
  EXPECT_EQ(report_of(run()), (SyncReport{{"a.mp3", "b.mp3"}, {}, {}, {}}));
  EXPECT_FALSE(stored_rule()["last_sync_at"].is_null());
}

TEST_F(MirrorSync, FailedListingEndsTheRun) {
  player_.add_file(0, file_info("keep"), core::Bytes(500, 1));
  rule(folder().native(), 0);
  player_.fail_call(1, core::CoreError::usb("stall"), 100);
  EXPECT_EQ(failure_of(run()), "USB transport error: stall");
  EXPECT_EQ(song_names(0), (std::set<std::string>{"D:\\keep.mp3"}));
}

TEST_F(MirrorSync, FailedUploadBecomesAMessageAndTheRunGoesOn) {
  player_.set_memory_size(1, 60000);
  song_file("small-a.mp3", 1000);
  song_file("huge.mp3", 100000);
  song_file("small-b.mp3", 1000);
  rule(folder().native(), 1);

  const SyncReport report = report_of(run());
  EXPECT_EQ(report.added, (std::vector<std::string>{"small-a.mp3", "small-b.mp3"}));
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_TRUE(report.errors[0].starts_with("上传 huge.mp3 失败: device error: 存储空间不足"))
      << report.errors[0];
  EXPECT_EQ(song_names(1), (std::set<std::string>{"D:\\small-a.mp3", "D:\\small-b.mp3"}));
  EXPECT_EQ(stored_rule()["last_sync_at"], 1700000000);
}

// A unit whose 3000 slots hold 2999 of the folder's songs and a playlist has no room for the
// folder's three new ones: each is refused with the limit's text before anything is written.
TEST_F(MirrorSync, AFullUnitRefusesEveryNewSongBeforeAnythingIsWritten) {
  player_.set_wire_logging(false);
  for (std::uint16_t slot = 1; slot <= 3000; ++slot) {
    vexan::testing::SimFileInfo info;
    info.name = fmt::format("D:\\{}.mp3", slot);
    info.slot = slot;
    if (slot == 3000) info.type = vexan::testing::kPlaylistType;
    player_.add_file(1, info, core::Bytes(10, 1));
    if (slot < 3000) song_file(fmt::format("{}.mp3", slot), vexan::testing::kShortestMpegAudio);
  }
  for (const char* name : {"new-a.mp3", "new-b.mp3", "new-c.mp3"}) song_file(name);
  rule(folder().native(), 1);
  player_.set_wire_logging(true);

  const SyncReport report = report_of(run());

  EXPECT_EQ(report.added, std::vector<std::string>{});
  EXPECT_EQ(report.deleted, std::vector<std::string>{});
  EXPECT_EQ(report.errors,
            (std::vector<std::string>{"上传 new-a.mp3 失败: 设备文件数已达上限 (3000)",
                                      "上传 new-b.mp3 失败: 设备文件数已达上限 (3000)",
                                      "上传 new-c.mp3 失败: 设备文件数已达上限 (3000)"}));
  for (const std::string& line : vexan::testing::wire_summary(player_.wire_log())) {
    EXPECT_FALSE(line.starts_with("control_in 0x6c")) << line;
    EXPECT_FALSE(line.starts_with("control_in 0x78")) << line;
  }
  EXPECT_EQ(player_.files(1).size(), 3000u);
}

TEST_F(MirrorSync, UploadedSongsJoinThePlaylist) {
  const auto playlist = player_.add_playlist(0, "list", core::serialize_fidl({}));
  player_.add_file(0, file_info("old"), core::Bytes(500, 1));
  song_file("old.mp3");
  song_file("a.mp3");
  song_file("b.mp3");
  rule(folder().native(), 0, std::to_string(playlist));

  EXPECT_EQ(report_of(run()), (SyncReport{{"a.mp3", "b.mp3"}, {}, {"old.mp3"}, {}}));
  const auto entries = playlist_entries(player_, playlist);
  std::set<std::uint32_t> referenced;
  for (const auto& entry : entries) {
    referenced.insert(entry.rio_num);
    EXPECT_EQ(entry.sflags, (std::array<std::uint8_t, 3>{0, 0, 0}));
  }
  // The two uploaded songs, and the song that was on the unit already, join the playlist.
  EXPECT_EQ(entries.size(), 3u);
  EXPECT_EQ(referenced, song_entries(player_, 0));
}

// Firmware that keeps its own dates and hands out the lowest free number, with songs of equal
// size: the uploaded song gets a free number below a song merely as long as it, and the playlist
// names the uploaded song, not that one.
TEST_F(MirrorSync, OnAPlayerThatGivesTheLowestFreeNumberThePlaylistNamesTheUploadedSongs) {
  player_.set_mod_date_override(1'600'000'000);
  player_.set_lowest_free_file_no(true);
  constexpr std::size_t kSize = 1000;
  const auto playlist = player_.add_playlist(0, "list", core::serialize_fidl({}));
  for (const char* name : {"a", "gone", "b"}) {
    player_.add_file(0, file_info(name), core::Bytes(kSize, 1));
  }
  for (const char* name : {"a.mp3", "b.mp3", "new.mp3"}) song_file(name, kSize);
  rule(folder().native(), 0, std::to_string(playlist));

  EXPECT_EQ(report_of(run()), (SyncReport{{"new.mp3"}, {"gone.mp3"}, {"a.mp3", "b.mp3"}, {}}));
  std::vector<std::string> named;
  for (const auto& entry : playlist_entries(player_, playlist)) {
    const auto song = player_.file(0, entry.rio_num - 0x4000);
    named.push_back(song ? core::parse_rio_file(song->record)->name : "MISSING");
  }
  std::ranges::sort(named);
  EXPECT_EQ(named, (std::vector<std::string>{"D:\\a.mp3", "D:\\b.mp3", "D:\\new.mp3"}));
}

// The folder's songs in the playlist and the playlist's entries on the unit, after a run that
// lost power at any one wire call and a run after reconnecting.
TEST(MirrorSyncCut, ARunAfterAnInterruptedOneCompletesThePlaylist) {
  testing::TempConfigHome config;
  const SyncRuleStore store(config.config_folder());
  vexan::testing::FixedClock clock;
  vexan::testing::CountingSleeper sleeper;
  const fs::path folder = config.root() / "music";
  fs::create_directories(folder);
  for (const char* name : {"a.mp3", "b.mp3"}) {
    vexan::testing::write_file(folder / name, vexan::testing::mpeg_audio(1000));
  }
  const auto run = [&](MemoryDeviceLock& device) {
    SyncContext context{device, clock, sleeper};
    return mirror_sync(context, store, "r1");
  };
  const auto setup = [&](SimPlayer& player) {
    const auto playlist = player.add_playlist(0, "list", core::serialize_fidl({}));
    config.write_rules(
        fmt::format(R"([{{"id":"r1","local_path":{},"mem_unit":0,"playlist_file_no":{}}}])",
                    Json(folder.native()).dump(), playlist));
    player.clear_wire_log();
    return playlist;
  };
  std::size_t calls = 0;
  {
    SimPlayer player;
    MemoryDeviceLock device(std::make_unique<SimTransport>(player));
    setup(player);
    ASSERT_TRUE(run(device).ok());
    calls = player.wire_log().size();
  }
  for (std::size_t cut = 1; cut <= calls; ++cut) {
    SimPlayer player;
    MemoryDeviceLock device(std::make_unique<SimTransport>(player));
    const auto playlist = setup(player);
    player.set_wire_logging(false);
    player.cut_power_at_call(cut);
    (void)run(device);
    player.plug_in();
    device.replace(std::make_unique<SimTransport>(player));  // connected again
    const auto second = run(device);
    ASSERT_TRUE(second.ok()) << cut << " " << second.error().display();

    const std::set<std::uint32_t> songs = song_entries(player, 0);
    const auto entries = playlist_entries(player, playlist);
    std::set<std::uint32_t> referenced;
    for (const auto& entry : entries) referenced.insert(entry.rio_num);
    EXPECT_EQ(songs.size(), 2u) << cut;
    EXPECT_EQ(referenced, songs) << cut;
    EXPECT_EQ(entries.size(), songs.size()) << cut;  // no song twice
  }
}

TEST_F(MirrorSync, FailedPlaylistStepKeepsTheSongAdded) {
  song_file("a.mp3");
  rule(folder().native(), 0, "999");
  const SyncReport report = report_of(run());
  EXPECT_EQ(report.added, (std::vector<std::string>{"a.mp3"}));
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_TRUE(report.errors[0].starts_with("加入歌单 a.mp3 失败: ")) << report.errors[0];
  EXPECT_EQ(song_names(0), (std::set<std::string>{"D:\\a.mp3"}));
}

TEST_F(MirrorSync, FailedDeleteBecomesAMessage) {
  player_.add_file(0, file_info("gone"), core::Bytes(500, 1));
  rule(folder().native(), 0);
  // Request 0x78 is the delete; its status says no.
  player_.inject_status(0x78, core::Bytes{0x00, 0x00, 0x00, 0x00}, 10);
  const SyncReport report = report_of(run());
  EXPECT_TRUE(report.deleted.empty());
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_TRUE(report.errors[0].starts_with("删除 gone.mp3 失败: ")) << report.errors[0];
}

TEST_F(MirrorSync, NamesTheRecordCannotHoldAsWrittenAreStillRecognised) {
  const std::string long_name = std::string(70, 'x') + ".mp3";  // cut to 64 bytes on the player
  const std::string latin = "éa.mp3";  // an accented Latin name reads back as stored
  song_file(long_name);
  song_file(latin);
  rule(folder().native(), 0);
  EXPECT_EQ(report_of(run()), sorted(SyncReport{{long_name, latin}, {}, {}, {}}));
  ASSERT_EQ(song_names(0).size(), 2u);
  EXPECT_TRUE(song_names(0).contains("D:\\" + latin));
  EXPECT_FALSE(song_names(0).contains("D:\\" + long_name));  // the player gives it back cut

  // The next run finds both and neither deletes nor uploads them again.
  EXPECT_EQ(report_of(run()), sorted(SyncReport{{}, {}, {long_name, latin}, {}}));
  EXPECT_EQ(song_names(0).size(), 2u);
}

// Two file names that share the part the record keeps come back from the player as one name:
// the first by name is uploaded, the other is skipped by its name, and later runs leave the
// one song in place instead of deleting and uploading it again.
TEST_F(MirrorSync, NamesTheRecordStoresAsOneAreUploadedOnce) {
  const std::string stem(70, 'y');
  song_file(stem + "-one.mp3");
  song_file(stem + "-two.mp3");
  rule(folder().native(), 0);
  EXPECT_EQ(report_of(run()), (SyncReport{{stem + "-one.mp3"}, {}, {stem + "-two.mp3"}, {}}));
  EXPECT_EQ(song_names(0).size(), 1u);
  player_.clear_wire_log();
  EXPECT_EQ(report_of(run()), (SyncReport{{}, {}, {stem + "-one.mp3", stem + "-two.mp3"}, {}}));
  EXPECT_EQ(song_names(0).size(), 1u);
}

TEST_F(MirrorSync, IncompleteScanDeletesNothing) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any folder";
  player_.add_file(0, file_info("hidden"), core::Bytes(500, 1));
  song_file("locked/hidden.mp3");
  song_file("new.mp3");
  ::chmod((folder() / "locked").c_str(), 0);
  rule(folder().native(), 0);
  const SyncReport report = report_of(run());
  ::chmod((folder() / "locked").c_str(), 0700);
  EXPECT_EQ(report,
            (SyncReport{{"new.mp3"}, {}, {}, {"本地文件夹未能完整读取，未删除设备上的歌曲"}}));
  EXPECT_TRUE(song_names(0).contains("D:\\hidden.mp3"));
}

TEST_F(MirrorSync, StepsReachThePlayerInTheirOrder) {
  const auto playlist = player_.add_playlist(0, "list", core::serialize_fidl({}));
  player_.add_file(0, file_info("gone"), core::Bytes(500, 1));
  song_file("new.mp3");
  rule(folder().native(), 0, std::to_string(playlist));
  player_.clear_wire_log();
  ASSERT_TRUE(run().ok());

  // Control requests in order, each run of one request shown once.
  std::vector<std::uint8_t> requests;
  for (const auto& event : player_.wire_log()) {
    const bool control = event.kind == vexan::testing::WireEvent::Kind::ControlIn ||
                         event.kind == vexan::testing::WireEvent::Kind::ControlOut;
    if (control && (requests.empty() || requests.back() != event.setup.request)) {
      requests.push_back(event.setup.request);
    }
  }
  EXPECT_EQ(requests, (std::vector<std::uint8_t>{
                          0x69,                    // the one listing
                          0x78,                    // the delete, before any upload
                          0x69,                    // upload: a free slot,
                          0x68, 0x6C, 0x60, 0x69,  // space, write, finalize, number
                          0x70, 0x68, 0x88, 0x60,  // playlist: download, space, overwrite
                      }));
}

TEST_F(MirrorSync, UpperCaseExtensionsCountAsSongs) {
  for (const char* name : {"A", "B", "C"}) {
    player_.add_file(0, file_info(name), core::Bytes(500, 1));
  }
  song_file("A.MP3");
  song_file("B.Mp3");
  song_file("c.mp3");
  player_.add_file(0, vexan::testing::SimFileInfo{.name = "D:\\A.MP3"}, core::Bytes(500, 1));
  player_.add_file(0, vexan::testing::SimFileInfo{.name = "D:\\B.Mp3"}, core::Bytes(500, 1));
  rule(folder().native(), 0);

  // The songs of A.MP3 and B.Mp3 stay; only the three names no file has go.
  EXPECT_EQ(report_of(run()),
            (SyncReport{{"c.mp3"}, {"A.mp3", "B.mp3", "C.mp3"}, {"A.MP3", "B.Mp3"}, {}}));
  EXPECT_EQ(song_names(0), (std::set<std::string>{"D:\\A.MP3", "D:\\B.Mp3", "D:\\c.mp3"}));
}

// A run reads the unit as the page and the share do: a walk they left fresh answers its listing,
// and nothing is read again.
TEST_F(MirrorSync, AFreshWalkOfTheUnitAnswersTheRunsListing) {
  player_.add_file(0, file_info("keep"), core::Bytes(500, 1));
  player_.add_file(0, file_info("gone"), core::Bytes(500, 2));
  song_file("keep.mp3");
  rule(folder().native(), 0);
  walk_units();
  player_.clear_wire_log();

  EXPECT_EQ(report_of(run("r1", SyncMode::DryRun)),
            (SyncReport{{}, {"gone.mp3"}, {"keep.mp3"}, {}}));
  EXPECT_TRUE(player_.wire_log().empty());
}

// A dry run answers the report the run would give, and only lists the unit: no upload, no
// delete, no playlist change, no stamp on the rule.
TEST_F(MirrorSync, DryRunPlansTheSameAndOnlyListsTheUnit) {
  const auto playlist = player_.add_playlist(0, "list", core::serialize_fidl({}));
  player_.add_file(0, file_info("keep"), core::Bytes(500, 1));
  player_.add_file(0, file_info("gone"), core::Bytes(500, 2));
  song_file("keep.mp3");
  song_file("new.mp3");
  rule(folder().native(), 0, std::to_string(playlist));
  const std::string rules_before = *config_.read_rules();
  const auto files_before = player_.files(0);
  player_.clear_wire_log();

  const auto planned = run("r1", SyncMode::DryRun);

  EXPECT_EQ(report_of(planned), (SyncReport{{"new.mp3"}, {"gone.mp3"}, {"keep.mp3"}, {}}));
  for (const std::string& line : vexan::testing::wire_summary(player_.wire_log())) {
    EXPECT_TRUE(line.starts_with("control_in 0x69 0 ") || line == "bulk_in 2048") << line;
  }
  EXPECT_FALSE(player_.wire_log().empty());
  ASSERT_EQ(player_.files(0).size(), files_before.size());
  for (std::size_t i = 0; i < files_before.size(); ++i) {
    EXPECT_EQ(player_.files(0)[i].record, files_before[i].record);
    EXPECT_EQ(player_.files(0)[i].data, files_before[i].data);
  }
  EXPECT_EQ(*config_.read_rules(), rules_before);
  EXPECT_TRUE(device_.walks().filled(0));

  // The real run then does what the plan said, and the next one finds everything in place.
  EXPECT_EQ(report_of(run()), report_of(planned));
  EXPECT_EQ(song_names(0), (std::set<std::string>{"D:\\keep.mp3", "D:\\new.mp3"}));
  EXPECT_EQ(report_of(run()), (SyncReport{{}, {}, {"keep.mp3", "new.mp3"}, {}}));
}

// The run the user confirmed after a dry run deletes only the songs the user confirmed: files
// that left the folder meanwhile keep their songs, which the report names as not deleted. A
// run without the list deletes what its own plan says.
TEST_F(MirrorSync, AConfirmedRunDeletesOnlyTheConfirmedSongs) {
  player_.add_file(0, file_info("s9"), core::Bytes(500, 9));
  std::vector<std::string> leaving;
  for (int i = 1; i <= 6; ++i) {
    const std::string name = fmt::format("s{}", i);
    player_.add_file(0, file_info(name), core::Bytes(500, 1));
    song_file(name + ".mp3");
    leaving.push_back(name + ".mp3");
  }
  rule(folder().native(), 0);
  ASSERT_EQ(report_of(run("r1", SyncMode::DryRun)).deleted, (std::vector<std::string>{"s9.mp3"}));
  for (const std::string& name : leaving) fs::remove(folder() / name);

  const auto confirmed = run("r1", SyncMode::Run, std::vector<std::string>{"s9.mp3"});
  ASSERT_TRUE(confirmed.ok()) << confirmed.error().display();
  EXPECT_EQ(confirmed->deleted, (std::vector<std::string>{"s9.mp3"}));
  ASSERT_TRUE(confirmed->not_deleted.has_value());
  std::vector<std::string> left = *confirmed->not_deleted;
  std::ranges::sort(left);
  EXPECT_EQ(left, leaving);
  EXPECT_EQ(song_names(0).size(), 6u);
  EXPECT_FALSE(song_names(0).contains("D:\\s9.mp3"));
  EXPECT_TRUE(confirmed->errors.empty());

  // An empty list deletes nothing.
  const auto none = run("r1", SyncMode::Run, std::vector<std::string>{});
  EXPECT_EQ(report_of(none).deleted, std::vector<std::string>{});
  EXPECT_EQ(song_names(0).size(), 6u);

  const auto unconfirmed = run();
  ASSERT_TRUE(unconfirmed.ok());
  EXPECT_FALSE(unconfirmed->not_deleted.has_value());
  EXPECT_EQ(report_of(unconfirmed).deleted, leaving);
  EXPECT_TRUE(song_names(0).empty());
}

// Two runs of one rule: while the first waits for the player, the second is refused at once
// and touches nothing; the songs are uploaded once.
TEST_F(MirrorSync, ARuleRunsOnceAtATime) {
  song_file("a.mp3");
  song_file("b.mp3");
  rule(folder().native(), 0);
  const auto start = [this] { return std::async(std::launch::async, [this] { return run(); }); };
  std::future<core::Result<SyncReport>> first;
  std::future<core::Result<SyncReport>> second;
  {
    const auto held = device_.lock();
    player_.clear_wire_log();
    first = start();
    second = start();
    // Whichever claimed the rule first waits for the lock; the other answers now.
    const auto ready = [](std::future<core::Result<SyncReport>>& f) {
      return f.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready(first) && !ready(second) && std::chrono::steady_clock::now() < deadline) {
    }
    std::future<core::Result<SyncReport>>& refused = ready(first) ? first : second;
    ASSERT_TRUE(ready(refused));
    EXPECT_EQ(failure_of(refused.get()), "该规则正在同步");
    EXPECT_TRUE(player_.wire_log().empty());
  }
  std::future<core::Result<SyncReport>>& ran = first.valid() ? first : second;
  EXPECT_EQ(report_of(ran.get()), (SyncReport{{"a.mp3", "b.mp3"}, {}, {}, {}}));
  EXPECT_EQ(song_names(0), (std::set<std::string>{"D:\\a.mp3", "D:\\b.mp3"}));
  // The rule is free again once its run ended.
  EXPECT_EQ(report_of(run()), (SyncReport{{}, {}, {"a.mp3", "b.mp3"}, {}}));
}

}  // namespace
}  // namespace vexan::sync
