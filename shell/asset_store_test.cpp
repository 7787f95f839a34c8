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
    const ServedAsset* asset = store.find(c.request);
    ASSERT_NE(asset, nullptr) << c.request;
    EXPECT_EQ(*asset->body, *c.body) << c.request;
    EXPECT_EQ(asset->content_type, c.type) << c.request;
  }
}

TEST_F(AssetStoreTest, UnknownOrDamagedFilesAreNotFound) {
  for (const char* request : {"/missing.js", "/INDEX.HTML", "/assets/../index.html", "index.html",
                              "/assets/broken.css"}) {
    EXPECT_EQ(store.find(request), nullptr) << request;
  }
}

TEST_F(AssetStoreTest, DecompressesOncePerRun) {
  const ServedAsset* first = store.find("/index.html");
  const ServedAsset* second = store.find("/");
  EXPECT_EQ(first, second);
}

TEST(AssetStore, TheEmbeddedPageHasEveryFile) {
  AssetStore store{embedded_assets()};
  for (const char* path :
       {"/index.html", "/assets/index.js", "/assets/ConnectedFrame.js", "/assets/dialog.js",
        "/assets/version.js", "/assets/index.css", "/fonts/CJKSubset.ttf"}) {
    const ServedAsset* asset = store.find(path);
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_FALSE(asset->body->empty()) << path;
  }
  EXPECT_EQ(store.find("/fonts/CJKSubset.ttf")->content_type, "font/ttf");
  // A TrueType file starts with version 1.0.
  EXPECT_EQ(store.find("/fonts/CJKSubset.ttf")->body->substr(0, 4), std::string("\0\1\0\0", 4));
}

}  // namespace
}  // namespace vexan::shell
