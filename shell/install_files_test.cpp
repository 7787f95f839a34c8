/*
 * Checks that the files installed beside the program agree with what the program itself contains.
 * The PNG icon is compared with the icon drawn in code, the SVG is searched for the same square,
 * and the udev rules are compared with the product ids the device code knows. A change on one side
 * alone makes a test fail.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "core/device/usb_bus.h"
#include "shell/app_icon.h"

namespace vexan::shell {
namespace {

// Falls back to the working directory, so without the variable the tests must run from the source
// root.
std::string install_file(const char* name) {
  const char* source = std::getenv("VEXAN_SOURCE_DIR");
  return std::string(source ? source : ".") + "/shell/install/" + name;
}

TEST(InstallFiles, TheThemeIconIsTheWindowIcon) {
  GError* error = nullptr;
  GdkPixbuf* installed =
      gdk_pixbuf_new_from_file(install_file("org.vexan.desktop.png").c_str(), &error);
  ASSERT_NE(installed, nullptr) << (error ? error->message : "");
  GdkPixbuf* window_icon = make_app_icon();
  ASSERT_EQ(gdk_pixbuf_get_width(installed), gdk_pixbuf_get_width(window_icon));
  ASSERT_EQ(gdk_pixbuf_get_height(installed), gdk_pixbuf_get_height(window_icon));
  // The row comparison below counts four bytes per pixel, so an image without alpha would be read
  // wrongly.
  ASSERT_EQ(gdk_pixbuf_get_n_channels(installed), 4);
  const int width = gdk_pixbuf_get_width(installed);
  for (int y = 0; y < gdk_pixbuf_get_height(installed); ++y) {
    // Rows start a rowstride apart, which may include padding. Only the 4 * width bytes of pixels
    // are compared, for example 64 bytes for a width of 16.
    const guchar* a = gdk_pixbuf_get_pixels(installed) + y * gdk_pixbuf_get_rowstride(installed);
    const guchar* b =
        gdk_pixbuf_get_pixels(window_icon) + y * gdk_pixbuf_get_rowstride(window_icon);
    EXPECT_EQ(std::string(a, a + 4 * width), std::string(b, b + 4 * width)) << "row " << y;
  }
  g_object_unref(installed);
  g_object_unref(window_icon);

  // The scalable icon draws the same square.
  std::ifstream svg(install_file("org.vexan.desktop.svg"));
  std::stringstream text;
  text << svg.rdbuf();
  // The search is for exact text, so even a reformatted but equal SVG fails here.
  EXPECT_NE(text.str().find(R"(viewBox="0 0 16 16")"), std::string::npos);
  EXPECT_NE(text.str().find(R"(<rect x="0" y="0" width="16" height="16" fill="#0066CC"/>)"),
            std::string::npos);
}

TEST(InstallFiles, TheUdevRuleOpensTheRioPlayersToTheSeatedUserOnly) {
  std::ifstream rules(install_file("70-vexan.rules"));
  ASSERT_TRUE(rules.good());
  // The whole line has to match, so a rule with an additional key such as MODE fails the test.
  const std::regex rule(
      R"re(SUBSYSTEM=="usb", ENV\{DEVTYPE\}=="usb_device", ATTR\{idVendor\}=="([0-9a-f]{4})", ATTR\{idProduct\}=="([0-9a-f]{4})", TAG\+="uaccess")re");
  std::set<std::string> granted;
  std::string line;
  while (std::getline(rules, line)) {
    if (line.empty() || line.starts_with("#")) continue;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, rule)) << line;
    EXPECT_EQ(match[1].str(), "045a");
    granted.insert(match[2].str());
  }
  // Four lower-case hex digits with leading zeros, as the rules write them: 0x5 becomes "0005".
  // Comparing sets ignores the order of the rules but catches both a missing and an extra product.
  std::set<std::string> expected;
  for (const auto product : core::RIO_PRODUCT_IDS) expected.insert(fmt::format("{:04x}", product));
  EXPECT_EQ(granted, expected);
}

}  // namespace
}  // namespace vexan::shell
