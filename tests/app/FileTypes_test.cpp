/*
 * Checks the table of file types and the filters made from it: type names joined by ";", where a
 * file matches if one of the named types has its extension, in any letter case.
 */
#include "app/FileTypes.h"

#include <gtest/gtest.h>

namespace trimora {

TEST(FileTypes, EntriesAndFilters) {
  ASSERT_EQ(FileTypes::all().size(), 6u);
  EXPECT_EQ(FileTypes::extensionsOf("text/html").size(), 22u);
  EXPECT_EQ(FileTypes::byName("text/plain")->MacCreator, "ttxt");

  const char* pages = "text/html";
  const char* optimizable = "text/html;image/jpeg;image/png";
  EXPECT_TRUE(FileTypes::matches(optimizable, "photo.JPE"));
  EXPECT_TRUE(FileTypes::matches(optimizable, "a.jpg"));
  EXPECT_FALSE(FileTypes::matches(pages, "a.jpg"));
  // The "text/html" type covers more than pages: style sheets and XML match it too.
  EXPECT_TRUE(FileTypes::matches(pages, "style.css"));
  EXPECT_TRUE(FileTypes::matches(pages, "feed.xml"));
  EXPECT_FALSE(FileTypes::matches(optimizable, "anim.gif"));
  EXPECT_TRUE(FileTypes::matches("text/plain", "notes.txt"));
  EXPECT_FALSE(FileTypes::matches(pages, "notes.txt"));
  EXPECT_TRUE(FileTypes::matches("any", "anim.gif"));
  // The list for "any" is empty, so the flag is what tells a caller that nothing is filtered out.
  bool any = false;
  EXPECT_TRUE(FileTypes::extensionsOf("any", &any).empty());
  EXPECT_TRUE(any);
}

}  // namespace trimora
