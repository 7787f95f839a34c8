/*
 * Checks how request targets are decoded and which place of the virtual tree they name. A table
 * feeds targets to parse_dav_path and compares the results through describe, which flattens the
 * variant into text; two smaller tests cover the decoder and the last segment on their own.
 */
#include "webdav/dav_path.h"

#include <gtest/gtest.h>

namespace vexan::webdav {
namespace {

using namespace dav_path;

// A readable form of a path value, so that one table covers every variant.
std::string describe(const DavPath& path) {
  // std::visit needs an overload for each alternative, so a new place in DavPath stops this from
  // compiling until it is described here.
  struct Describe {
    std::string operator()(const Root&) const { return "Root"; }
    std::string operator()(const SongsRoot&) const { return "SongsRoot"; }
    std::string operator()(const Storage& s) const {
      return "Storage " + std::to_string(s.mem_unit);
    }
    std::string operator()(const AllSongs&) const { return "AllSongs"; }
    std::string operator()(const SongFile& s) const {
      // The unit comes first and the name stands in brackets, which makes stray spaces or an empty
      // name visible in a failure.
      return "SongFile " + std::to_string(s.mem_unit) + " [" + s.name + "]";
    }
    std::string operator()(const PlaylistsRoot&) const { return "PlaylistsRoot"; }
    std::string operator()(const Playlist& p) const { return "Playlist [" + p.name + "]"; }
    std::string operator()(const PlaylistItem& p) const {
      return "PlaylistItem [" + p.playlist + "] [" + p.song + "]";
    }
    std::string operator()(const Unknown&) const { return "Unknown"; }
  };
  return std::visit(Describe{}, path);
}

TEST(ParseDavPath, NamesThePlaceOfTheTree) {
  // Targets mix raw UTF-8 with escapes in either hex case, and both must name the same folder.
  // Where "\xFF" is followed by "b" the literal is split, because a hex escape would otherwise
  // take the "b" as a further digit.
  const struct {
    std::string target;
    std::string expected;
  } cases[] = {
      {"", "Root"},
      {"/", "Root"},
      {"///", "Root"},
      {"/歌曲", "SongsRoot"},
      {"/歌曲/", "SongsRoot"},
      {"//歌曲//", "SongsRoot"},
      {"歌曲", "SongsRoot"},
      {"/%E6%AD%8C%E6%9B%B2/SD%E5%8D%A1", "Storage 1"},
      {"/%e6%ad%8c%e6%9b%b2/SD%e5%8d%a1", "Storage 1"},
      {"/歌曲/内置存储", "Storage 0"},
      {"/歌曲/SD卡?x=1", "Storage 1"},
      {"/歌单/a?b/c", "Playlist [a]"},
      {"/歌曲/sd卡", "Unknown"},
      {"/歌曲/SD卡 ", "Unknown"},
      {"/歌曲/_全部歌曲/", "AllSongs"},
      {"/歌曲/_全部歌曲/a.mp3", "Unknown"},
      {"/歌曲/内置存储/a.mp3/", "SongFile 0 [a.mp3]"},
      {"/歌曲/SD卡/b.mp3", "SongFile 1 [b.mp3]"},
      {"/歌单", "PlaylistsRoot"},
      {"/歌单/My%20List", "Playlist [My List]"},
      // An escaped slash belongs to the name; only a real one separates.
      {"/歌单/a%2Fb",
       "Playlist [a\xFF"
       "b]"},
      {"/歌单/a%2fb/c",
       "PlaylistItem [a\xFF"
       "b] [c]"},
      {"/歌单/a/b/c", "Unknown"},
      {"/歌曲/内置存储/50%", "SongFile 0 [50%]"},
      {"/歌曲/内置存储/%4", "SongFile 0 [%4]"},
      {"/歌曲/内置存储/%G1", "SongFile 0 [%G1]"},
      {"/歌曲/内置存储/%+5", "SongFile 0 [%+5]"},
      {"/歌曲/内置存储/%FF.mp3", "SongFile 0 [\xEF\xBF\xBD.mp3]"},
      {"/歌单/%25", "Playlist [%]"},
      {"/歌单/%2541", "Playlist [%41]"},
      {"/歌单/a+b#c", "Playlist [a+b#c]"},
      {"/other", "Unknown"},
      {"http://127.0.0.1:8765/歌曲", "Unknown"},
  };
  for (const auto& c : cases) {
    // The target is printed on failure because the rows share this one line.
    EXPECT_EQ(describe(parse_dav_path(c.target)), c.expected) << c.target;
  }
}

TEST(PercentDecodePath, CutsTheQueryAndKeepsTrailingSlashes) {
  // The decoder leaves the final "/" in place; trimming belongs to its callers.
  EXPECT_EQ(percent_decode_path("/%E6%AD%8C%E6%9B%B2/?depth"), "/歌曲/");
  EXPECT_EQ(percent_decode_path("/歌曲"), "/歌曲");
  // "%20" is a full escape, while the last "%" has no digits after it and stays.
  EXPECT_EQ(percent_decode_path("/a%20b%"), "/a b%");
}

TEST(LastPathSegment, IsTheDecodedFileName) {
  EXPECT_EQ(last_path_segment("/歌曲/内置存储/a%20b.mp3"), "a b.mp3");
  EXPECT_EQ(last_path_segment("/歌曲/SD卡"), "SD卡");
  // The trailing slash is trimmed first; otherwise the text after the last "/" would be empty.
  EXPECT_EQ(last_path_segment("/歌单/x/"), "x");
  EXPECT_EQ(last_path_segment("/"), "");
  EXPECT_EQ(last_path_segment("name"), "name");
}

}  // namespace
}  // namespace vexan::webdav
