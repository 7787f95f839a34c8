/*
 * Builds small trees on the real file system and checks which files scan_local_mp3s counts, which
 * roots it takes and how it reports unreadable parts; whatever must lie outside the scanned tree
 * goes beside folder(), directly under the temporary root.
 */
#include "sync/sync_local_scan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "sync/sync_test_config.h"

namespace vexan::sync {
namespace {

namespace fs = std::filesystem;

class SyncLocalScan : public ::testing::Test {
 protected:
  fs::path file(const fs::path& relative) {
    const fs::path path = folder() / relative;
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is written and closed by the end of this line.
    std::ofstream(path) << "x";
    return path;
  }
  fs::path folder() const { return temp_.root() / "music"; }

  static std::map<std::string, fs::path> sorted(const LocalScan& scan) {
    return {scan.files.begin(), scan.files.end()};
  }

  testing::TempConfigHome temp_;
};

TEST_F(SyncLocalScan, CountsMp3FilesOfAnyExtensionCaseBelowTheRoot) {
  const fs::path top = file("a.mp3");
  const fs::path deep = file("x/y/z/b.mp3");
  const fs::path upper = file("C.MP3");
  const fs::path mixed = file("d.Mp3");
  file(".mp3");
  file("e.mp3.txt");
  file("notes");
  file("f.mp3/inside.txt");  // a folder named like a song
  // The byte 0xff never occurs in UTF-8, so this name is invalid and the file is left out.
  file(std::string("bad\xff.mp3"));
  fs::create_symlink(top, folder() / "link.mp3");
  fs::create_directories(temp_.root() / "elsewhere");
  std::ofstream(temp_.root() / "elsewhere" / "out.mp3") << "x";
  fs::create_directory_symlink(temp_.root() / "elsewhere", folder() / "linked-folder");

  const LocalScan scan = scan_local_mp3s(folder().native());
  EXPECT_TRUE(scan.root_usable);
  EXPECT_TRUE(scan.complete);
  EXPECT_EQ(sorted(scan),
            (std::map<std::string, fs::path>{
                {"C.MP3", upper}, {"a.mp3", top}, {"b.mp3", deep}, {"d.Mp3", mixed}}));
}

TEST_F(SyncLocalScan, OneNameInTwoFoldersKeepsOnePath) {
  const fs::path first = file("one/same.mp3");
  const fs::path second = file("two/same.mp3");
  const LocalScan scan = scan_local_mp3s(folder().native());
  ASSERT_EQ(scan.files.size(), 1u);
  const fs::path kept = scan.files.at("same.mp3");
  // The order in which a file system lists "one" and "two" is not fixed, so either path may be met
  // last.
  EXPECT_TRUE(kept == first || kept == second) << kept;
}

TEST_F(SyncLocalScan, RootForms) {
  const fs::path song = file("song.mp3");
  const fs::path other = file("cover.jpg");
  fs::create_directory_symlink(folder(), temp_.root() / "folder-link");
  fs::create_symlink(song, temp_.root() / "song-link.mp3");

  struct Case {
    fs::path root;
    bool usable;
    std::size_t files;
  };
  // The folder counts one file because cover.jpg is no MP3 and both links lie outside it.
  const Case cases[] = {
      {folder(), true, 1}, {temp_.root() / "folder-link", true, 1},
      {song, true, 1},     {temp_.root() / "song-link.mp3", true, 1},
      {other, false, 0},   {temp_.root() / "missing", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    const LocalScan scan = scan_local_mp3s(c.root.native());
    EXPECT_EQ(scan.root_usable, c.usable) << c.root;
    EXPECT_EQ(scan.files.size(), c.files) << c.root;
  }
}

TEST_F(SyncLocalScan, UnreadableSubFolderMakesTheScanIncomplete) {
  // Permission bits do not stop root, so the locked folder would be read and the scan would be
  // complete.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any folder";
  file("ok.mp3");
  file("locked/hidden.mp3");
  ::chmod((folder() / "locked").c_str(), 0);
  // With mode 0 "locked" can still be examined from its parent but not opened, so ok.mp3 is
  // counted and hidden.mp3 is not; the mode is restored right after so that the folder can be
  // emptied again.
  const LocalScan scan = scan_local_mp3s(folder().native());
  ::chmod((folder() / "locked").c_str(), 0700);
  EXPECT_TRUE(scan.root_usable);
  EXPECT_FALSE(scan.complete);
  EXPECT_EQ(scan.files.size(), 1u);
}

}  // namespace
}  // namespace vexan::sync
