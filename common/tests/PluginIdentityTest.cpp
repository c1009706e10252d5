/*
 * Checks the generated identifiers, the default and explicit identity of a Plugin, the version
 * text with its build stamp, and how the path and wide-string helpers behave on this platform.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/PathHelpers.h"
#include "common/Plugin.h"
#include "common/Version.h"

namespace vexaov {
namespace {

// Requires the 8-4-4-4-12 layout: 36 characters of lowercase hex digits with hyphens at positions
// 8, 13, 18 and 23.
void expectUuidShape(const std::string& id) {
  ASSERT_EQ(id.size(), 36u) << id;
  for (std::size_t i = 0; i < id.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(id[i], '-') << id;
    } else {
      EXPECT_TRUE((id[i] >= '0' && id[i] <= '9') || (id[i] >= 'a' && id[i] <= 'f')) << id;
    }
  }
  EXPECT_EQ(id[14], '4') << id;                                     // version 4
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;  // variant 10xx
}

TEST(PluginIdentityTest, UuidsAreVersionFourAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string id = Plugin::new_uuid();
    expectUuidShape(id);
    // set::insert reports false for a repeat, so any duplicate among the 1000 ids fails here.
    EXPECT_TRUE(seen.insert(id).second);
  }
}

TEST(PluginIdentityTest, UuidsFromManyThreadsAreDistinct) {
  std::vector<std::vector<std::string>> results(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&results, t] {
      // Each thread fills only its own vector, so the results need no locking; 1600 distinct ids
      // from 8 x 200 calls show that new_uuid holds up under concurrent use.
      for (int i = 0; i < 200; ++i) results[t].push_back(Plugin::new_uuid());
    });
  for (auto& thread : threads) thread.join();
  std::set<std::string> all;
  for (auto& list : results) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), 1600u);
}

TEST(PluginIdentityTest, DefaultAndExplicitIdentity) {
  Plugin plugin;
  // A default Plugin generates its own UUID rather than leaving it empty.
  expectUuidShape(plugin.getUUID());
  EXPECT_EQ(plugin.getVersion(), "0.0");
  EXPECT_EQ(plugin.getName(), "Default plugin");
  EXPECT_EQ(plugin.getConfig(), nullptr);

  std::string uuid = "fixed", version = "1.2", name = "unformatter";
  Plugin named(uuid, version, nullptr, "cfg.xml", name);
  EXPECT_EQ(named.getUUID(), "fixed");
  EXPECT_EQ(named.getVersion(), "1.2");
  EXPECT_EQ(named.getName(), "unformatter");
  named.setName("other");
  named.setVersion("2.0");
  EXPECT_EQ(named.getName(), "other");
  EXPECT_EQ(named.getVersion(), "2.0");
}

TEST(VersionTest, TextShape) {
  const std::string& text = versionText();
  ASSERT_EQ(text.rfind("3.5.10 (built on ", 0), 0u) << text;
  // The stamp starts after the 17-character prefix and runs for 19 characters, in the form
  // YYYY-MM-DDTHH:MM:SS; one closing character follows it.
  const std::string stamp = text.substr(17, 19);
  EXPECT_EQ(text.size(), 17u + 19u + 1u) << text;
  EXPECT_EQ(stamp[4], '-');
  EXPECT_EQ(stamp[10], 'T');
  // isoBuildStamp turns text made of a month name, a space-padded day and a year into ISO form,
  // padding the day to two digits.
  EXPECT_EQ(isoBuildStamp("Dec  6 2026", "09:05:01"), "2026-12-06T09:05:01");
  EXPECT_EQ(isoBuildStamp("Jan 31 2025", "23:59:59"), "2025-01-31T23:59:59");
}

TEST(PathHelpersTest, LinuxHasNoShortNames) {
  EXPECT_EQ(expandLongPathName("C:/PROGRA~1/x"), "C:/PROGRA~1/x");
  const std::string longPath = "/tmp/" + std::string(300, 'a') + "/../b/./c";
  // Over-long paths and "." and ".." segments are returned unaltered here.
  EXPECT_EQ(shortenLongPath(longPath, false), longPath);
  EXPECT_EQ(shortenLongPath(std::string(259, 'a'), false), std::string(259, 'a'));
  EXPECT_EQ(getShortPathName("/tmp"), "");
}

TEST(PathHelpersTest, WideConversions) {
  std::u16string wide = narrowToWide(std::string("a\xE9"));
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(wide[0], u'a');
  // The byte 0xE9 widens as a signed char, -23, which as a char16_t is 0xFFE9.
  EXPECT_EQ(wide[1], 0xFFE9);
  const char16_t text[] = {u'a', u'b', 0x1234, u'c', 0};
  EXPECT_EQ(wideToNarrow(text), std::string("ab\0\0", 4));
}

}  // namespace
}  // namespace vexaov
