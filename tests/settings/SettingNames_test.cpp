// Every setting name the program's sources read by a literal is a row of
// the settings table (reads by other means are caught as they happen: see
// tests/support/KnownSettingNames.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "settings/Settings.h"
#include "settings/SettingsTable.h"

namespace trimora {
namespace {

namespace fs = std::filesystem;

TEST(SettingNames, EveryNameTheSourcesReadIsARowOfTheTable) {
  // Two steps up from the fixtures directory, then down into the sources. If TRIMORA_FIXTURES
  // ended with a slash, the first step would remove no more than that slash.
  const fs::path src = fs::path(TRIMORA_FIXTURES).parent_path().parent_path() / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  // Group 2 is the name. The literal has to be the sole argument, so getBool(name) or set("X",
  // true) does not match.
  const std::regex read(
      R"((getBool|getInt|getText|getList|setRadio|SettingsTable::find)\(\s*"([^"]*)\"\s*\))");
  std::set<std::string> unknown;
  std::size_t names = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    // The matches point into this string, so it has to outlive the loop.
    const std::string code = text.str();
    for (auto it = std::sregex_iterator(code.begin(), code.end(), read);
         it != std::sregex_iterator(); ++it) {
      ++names;
      const std::string name = (*it)[2];
      if (!SettingsTable::find(name))
        unknown.insert(fs::relative(entry.path(), src).string() + ": " + name);
    }
  }
  // With a wrong pattern or directory no unknown name would turn up either; this keeps such a run
  // from passing.
  EXPECT_GT(names, 100u) << "the sources were not read";
  for (const std::string& u : unknown) ADD_FAILURE() << u;
}

TEST(SettingNamesDeathTest, ReadingANameTheTableLacksStopsTheTest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Settings s = Settings::defaults();
  EXPECT_TRUE(s.getBool("LiveScroll"));
  // Names must match exactly: one letter is missing here, and below the first letter has the wrong
  // case. The message has to contain the name.
  EXPECT_DEATH(s.getBool("LiveScrol"), "LiveScrol");
  EXPECT_DEATH(s.getText("connectionTestSite1"), "connectionTestSite1");
}

}  // namespace
}  // namespace trimora
