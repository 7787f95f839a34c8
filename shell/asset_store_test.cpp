#include "shell/asset_store.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/embedded_assets.h"

namespace vexan::shell {
namespace {

std::vector<unsigned char> compress(const std::string& text) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(
      BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
      reinterpret_cast<const uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

class AssetStoreTest : public ::testing::Test {
 protected:
  const std::string page = "<!doctype html><title>vexan</title>";
  const std::string script = "console.log('页面');";
  const std::vector<unsigned char> page_br = compress(page);
  const std::vector<unsigned char> script_br = compress(script);
  const std::vector<unsigned char> garbage = {0x1b, 0xff, 0x00, 0x12};
  const EmbeddedAsset table[3] = {
      {"/index.html", page_br, page.size()},
      {"/assets/index.js", script_br, script.size()},
      {"/assets/broken.css", garbage, 40},
  };
  AssetStore store{table};
};

TEST_F(AssetStoreTest, ServesDecompressedBodiesWithTheirTypes) {
  struct Case {
    const char* request;
    const std::string* body;
    const char* type;
  };
  const Case cases[] = {
      {"/index.html", &page, "text/html; charset=utf-8"},
      {"/", &page, "text/html; charset=utf-8"},
      {"", &page, "text/html; charset=utf-8"},
      {"/index.html?reload=1", &page, "text/html; charset=utf-8"},
      {"/assets/index.js#x", &script, "text/javascript; charset=utf-8"},
  };
  for (const Case& c : cases) {
    const auto asset = store.find(c.request);
    ASSERT_TRUE(asset) << c.request;
    EXPECT_EQ(asset->body, *c.body) << c.request;
    EXPECT_EQ(asset->content_type, c.type) << c.request;
  }
}

TEST_F(AssetStoreTest, UnknownOrDamagedFilesAreNotFound) {
  for (const char* request : {"/missing.js", "/INDEX.HTML", "/assets/../index.html", "index.html",
                              "/assets/broken.css"}) {
    EXPECT_FALSE(store.find(request)) << request;
  }
}

// The file decoded ahead goes to the first request of it, through any copy of the store (each
// request's job holds one); later requests, and the other files, are decoded as ever.
TEST_F(AssetStoreTest, TheLargestFileDecodedAheadIsServedLikeAnyOther) {
  const EmbeddedAsset sound[2] = {
      {"/assets/index.js", script_br, script.size()},
      {"/index.html", page_br, page.size()},
  };
  AssetStore ahead{sound};
  ahead.decode_largest_ahead();
  ahead.decode_largest_ahead();
  const AssetStore copy = ahead;
  for (const char* request : {"/", "/index.html?again=1"}) {
    const auto asset = copy.find(request);
    ASSERT_TRUE(asset) << request;
    EXPECT_EQ(asset->body, page) << request;
    EXPECT_EQ(asset->content_type, "text/html; charset=utf-8") << request;
  }
  const auto other = ahead.find("/assets/index.js");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->body, script);

  // A damaged file is as missing ahead as on request.
  store.decode_largest_ahead();
  EXPECT_FALSE(store.find("/assets/broken.css"));
  EXPECT_FALSE(store.find("/assets/broken.css"));
}

// Nothing decoded stays behind in the store: each request gets a body of its own, which the
// web view lets go once it has read it, and a later request (a reload) gets the same bytes.
TEST_F(AssetStoreTest, EveryRequestGetsItsOwnDecodedBody) {
  auto first = store.find("/index.html");
  const auto second = store.find("/");
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(first->body, page);
  EXPECT_EQ(second->body, page);
  EXPECT_NE(first->body.data(), second->body.data());
  first.reset();
  const auto again = store.find("/index.html");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, page);
}

TEST(AssetStore, TheEmbeddedPageHasEveryFile) {
  AssetStore store{embedded_assets()};
  for (const char* path :
       {"/index.html", "/assets/index.js", "/assets/ConnectedFrame.js", "/assets/dialog.js",
        "/assets/version.js", "/assets/index.css", "/fonts/CJKSubset.ttf"}) {
    const auto asset = store.find(path);
    ASSERT_TRUE(asset) << path;
    EXPECT_FALSE(asset->body.empty()) << path;
  }
  const auto font = store.find("/fonts/CJKSubset.ttf");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->content_type, "font/ttf");
  // A TrueType file starts with version 1.0.
  EXPECT_EQ(font->body.substr(0, 4), std::string("\0\1\0\0", 4));
}

}  // namespace
}  // namespace vexan::shell
