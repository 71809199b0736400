/*
 * Calls the event log's text helpers and the case-insensitive name index directly with literal
 * values, so no job runs and no folder is needed. A tag made from a menu row goes into the log
 * header, and a prefix derived from the web folder's path is what gets cut from log lines. The
 * index is checked in one sequence, where later lookups depend on the erasures before them.
 */
#include "duplicate/EventLog.h"

#include <gtest/gtest.h>

#include "platform/CaseFreeLookup.h"

namespace trimora::dup {

TEST(EventLog, WebFolderTagOnlyWithSeveralMenuRows) {
  EXPECT_EQ(EventLog::webFolderTag(1, "shop   |   /home/u/Sites/shop/"), "");
  EXPECT_EQ(EventLog::webFolderTag(2, "shop   |   /home/u/Sites/shop/"), "-shop- ");
  // The tag brings its own trailing blank, so an empty one leaves no double space in the header.
  // Searching backwards from position 0 matches only at the very start.
  EXPECT_EQ(EventLog::header("SYNCHRONIZE ", "-shop- ", 0).rfind("SYNCHRONIZE -shop- DUPLICATE WEB FOLDER LOG  ", 0), 0u);
  const std::string h = EventLog::header("REFRESH ", "", 0);
  EXPECT_EQ(h.rfind("REFRESH DUPLICATE WEB FOLDER LOG  ", 0), 0u);
  EXPECT_NE(h.find(" - "), std::string::npos);
  EXPECT_EQ(h.substr(h.size() - 2), "\n\n");
}

TEST(EventLog, PathPrefixAndShortForms) {
  struct Case {
    const char* webFolder;
    const char* prefix;
  };
  // The prefix stops before the web folder's parent, so shortened paths still begin with
  // "Sites/shop/". Directly under the root there is no parent to keep, and the prefix is empty.
  const Case cases[] = {
      {"/home/user/Sites/shop/", "/home/user/"},
      {"/srv/shop/", "/"},
      {"/shop/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EventLog::pathPrefix(c.webFolder), c.prefix) << c.webFolder;

  EXPECT_EQ(EventLog::webFolderShortForm("File to be optimized yet - /home/user/Sites/shop/news/index.html",
                                         "/home/user/"),
            "File to be optimized yet - Sites/shop/news/index.html");
  // Only the first occurrence, letter case ignored.
  EXPECT_EQ(EventLog::duplicateShortForm("Deleted orphaned file /HOME/u/Rerozovar Output/SHOP/a /home/u/Rerozovar Output/",
                                         "/home/u/Rerozovar Output/"),
            "Deleted orphaned file Rerozovar Output/SHOP/a /home/u/Rerozovar Output/");
  // An empty prefix cuts nothing.
  EXPECT_EQ(EventLog::webFolderShortForm("x /shop/a", ""), "x /shop/a");
}

TEST(EventLog, PageCodeEmptiesTheField) {
  EXPECT_TRUE(EventLog::emptiesCodeField("<html>"));
  EXPECT_TRUE(EventLog::emptiesCodeField("body { }"));
  // A plain log entry gives true as well; of these four texts only the header gives false.
  EXPECT_TRUE(EventLog::emptiesCodeField("Added file Rerozovar Output/shop/a-RW.html"));
  EXPECT_FALSE(EventLog::emptiesCodeField("SYNCHRONIZE DUPLICATE WEB FOLDER LOG  1/1/26 - 1:00:00\n"));
}

TEST(EventLog, OptimizedNowNoticeNamesDisabledImages) {
  EXPECT_EQ(EventLog::optimizedNowNotice(true).find("Any JPEG"), std::string::npos);
  EXPECT_NE(EventLog::optimizedNowNotice(false).find(
                "Any JPEG and/or PNG images have not been optimized because you have disabled that option."),
            std::string::npos);
}

TEST(CaseFreeIndex, ExactNameWinsThenSmallestFold) {
  platform::CaseFreeIndex index({"Index.html", "INDEX.html", "index.html", "Logo.gif"});
  ASSERT_NE(index.find("index.html"), nullptr);
  EXPECT_EQ(*index.find("index.html"), "index.html");
  // No exact spelling exists, so the smallest in byte order wins: capital "N" sorts before "n",
  // putting INDEX.html ahead of Index.html.
  EXPECT_EQ(*index.find("iNdEx.HTML"), "INDEX.html");
  EXPECT_EQ(*index.find("logo.GIF"), "Logo.gif");
  EXPECT_EQ(index.find("missing"), nullptr);
  index.erase("INDEX.html");
  // Erasing removes one spelling only, and the next smallest takes over.
  EXPECT_EQ(*index.find("iNdEx.HTML"), "Index.html");
  index.erase("Logo.gif");
  EXPECT_EQ(index.find("logo.gif"), nullptr);
  EXPECT_TRUE(index.holdsExactly("index.html"));
  // A lookup ignoring case would succeed here, but this exact spelling was never added.
  EXPECT_FALSE(index.holdsExactly("Index.HTML"));
}

}  // namespace trimora::dup
