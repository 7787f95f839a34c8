#include "core/upload/local_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace vexan::core {
namespace {

namespace fs = std::filesystem;

// AddressSanitizer's allocator aborts on an allocation it cannot serve instead of throwing
// std::bad_alloc, and reserves far more address space than any limit would leave it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

using vexan::testing::TempFolder;

struct NameCase {
  std::string label;
  std::string path;
  std::string name;
};

class UploadFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(UploadFileName, IsTheLastComponentOrUnknown) {
  EXPECT_EQ(upload_file_name(fs::path(GetParam().path)), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UploadFileName,
    ::testing::Values(NameCase{"PlainFile", "/music/a.mp3", "a.mp3"},
                      NameCase{"RelativeFile", "a.mp3", "a.mp3"},
                      NameCase{"ChineseName", "/music/赛马.mp3", "赛马.mp3"},
                      NameCase{"TrailingSeparator", "/music/album/", "album"},
                      NameCase{"DotComponentIgnored", "/music/a.mp3/.", "a.mp3"},
                      NameCase{"RootOnly", "/", "unknown.mp3"},
                      NameCase{"Empty", "", "unknown.mp3"},
                      NameCase{"EndsInParent", "/music/..", "unknown.mp3"},
                      NameCase{"NotUtf8", "/music/\xff\xfe.mp3", "unknown.mp3"}),
    [](const auto& info) { return info.param.label; });

Bytes bytes_of(const FileBytes& data) {
  return Bytes(data.view().begin(), data.view().end());
}

Bytes pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 251);
  return bytes;
}

// Files of every size the reading meets: none, less than one read, exactly the first read of a
// file of unknown size, several of those, and a large song.
TEST(ReadLocalFile, ReadsTheExactBytesOfAFileOfAnySize) {
  const TempFolder folder;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{100'000}, std::size_t{64 * 1024},
        std::size_t{3 * 64 * 1024 + 17}, std::size_t{9'000'001}}) {
    SCOPED_TRACE(size);
    const Bytes expected = pattern(size);
    const fs::path path = folder.write(fmt::format("song-{}.mp3", size), expected);

    const Result<FileBytes> data = read_local_file(path);

    ASSERT_TRUE(data.ok()) << data.error().display();
    EXPECT_EQ(data->size(), size);
    EXPECT_EQ(data->empty(), size == 0);
    EXPECT_EQ(bytes_of(*data), expected);
  }
}

// A file whose size is not known up front and whose bytes arrive while it is read (here a pipe
// that a writer fills in pieces) is read to its end, every byte in order.
TEST(ReadLocalFile, ReadsAFileThatGrowsWhileItIsRead) {
  const TempFolder folder;
  const fs::path path = folder.path() / "growing.mp3";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  const Bytes expected = pattern(5 * 64 * 1024 + 333);
  std::thread writer([&] {
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) return;
    for (std::size_t offset = 0; offset < expected.size();) {
      const std::size_t piece = std::min<std::size_t>(40'000, expected.size() - offset);
      const ssize_t wrote = ::write(fd, expected.data() + offset, piece);
      if (wrote <= 0) break;
      offset += static_cast<std::size_t>(wrote);
    }
    ::close(fd);
  });

  const Result<FileBytes> data = read_local_file(path);
  writer.join();

  ASSERT_TRUE(data.ok()) << data.error().display();
  EXPECT_EQ(bytes_of(*data), expected);
}

TEST(ReadLocalFile, ReportsTheSystemsReason) {
  const TempFolder folder;
  const struct {
    fs::path path;
    std::string reason;
  } cases[] = {{folder.path() / "missing.mp3", "No such file or directory"},
               {folder.path(), "Is a directory"}};
  for (const auto& c : cases) {
    const Result<FileBytes> data = read_local_file(c.path);
    ASSERT_FALSE(data.ok()) << c.path;
    EXPECT_EQ(data.error().kind(), CoreError::Kind::Io);
    EXPECT_EQ(data.error().text(), c.reason);
  }
}

// Restores the address-space limit of the process when the test ends.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_AS, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    applied_ = ::setrlimit(RLIMIT_AS, &limit) == 0;
  }
  ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &saved_); }
  bool applied() const { return applied_; }

 private:
  rlimit saved_{};
  bool applied_ = false;
};

std::uint64_t mapped_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

TEST(ReadLocalFile, TurnsAFileTooLargeForMemoryIntoAnError) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer aborts on a failed allocation instead of throwing";
  }
  const TempFolder folder;
  const fs::path path = folder.write("huge.mp3", {});
  // Sparse: it takes no room on the disk.
  fs::resize_file(path, std::uint64_t{8} << 30);
  const AddressSpaceLimit limit(mapped_bytes() + (std::uint64_t{512} << 20));
  if (!limit.applied()) GTEST_SKIP() << "the address-space limit cannot be set here";

  const Result<FileBytes> data = read_local_file(path);

  ASSERT_FALSE(data.ok());
  EXPECT_EQ(data.error().kind(), CoreError::Kind::Io);
  EXPECT_EQ(data.error().text(), "Cannot allocate memory");
}

}  // namespace
}  // namespace vexan::core
