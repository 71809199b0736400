/*
 * Checks on a real temporary folder how a duplicate web folder gets its capitalised name or its
 * plain one back. A table drives the first test: each row creates folders, makes one call, then
 * compares the returned status and the folder listing. The second test puts a plain file where the
 * duplicate would be.
 */
#include "duplicate/CapitalizeDuplicate.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/Files.h"
#include "platform/Folders.h"

namespace trimora {
namespace {

using Status = DuplicateRename::Status;

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  EXPECT_TRUE(platform::listDirectory(folder, names));
  // Directory order is unspecified, so sorting is what makes the comparison with a fixed list
  // valid.
  std::sort(names.begin(), names.end());
  return names;
}

struct Case {
  const char* what;
  std::vector<std::string> folders;  // in the output folder before
  const char* webFolder;
  bool capitals;
  Status status;
  // Must be in byte order, as namesIn sorts: "SITE1" comes before "Site1" because 'I' (0x49) is
  // below 'i' (0x69).
  std::vector<std::string> after;
};

TEST(CapDupWebFolderName, RenamesTheDuplicateAndNeverReplacesAFolder) {
  const Case cases[] = {
      {"checked: capitals", {"Site1"}, "Site1", true, Status::Renamed, {"SITE1"}},
      {"unchecked: the web folder's name again", {"SITE1"}, "Site1", false, Status::Renamed,
       {"Site1"}},
      {"found in any letter case", {"site1"}, "Site1", true, Status::Renamed, {"SITE1"}},
      {"already in capitals", {"SITE1"}, "Site1", true, Status::AlreadyNamed, {"SITE1"}},
      {"both names exist: nothing touched", {"SITE1", "Site1"}, "Site1", true, Status::Failed,
       {"SITE1", "Site1"}},
      {"no duplicate", {"Other"}, "Site1", true, Status::NoDuplicate, {"Other"}},
      {"no web folder", {"Site1"}, "", true, Status::NoDuplicate, {"Site1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each row, so no row sees what an earlier one left.
    platform::TempFolder out;
    ASSERT_TRUE(out.ok());
    // The row with both "SITE1" and "Site1" needs a case-sensitive file system; elsewhere the
    // second mkdir fails and the assertion ends the whole test.
    for (const std::string& f : c.folders) ASSERT_EQ(::mkdir((out.path() + f).c_str(), 0755), 0);
    // front() requires at least one folder in every row.
    ASSERT_TRUE(platform::writeFileAtomic(out.path() + c.folders.front() + "/index.html", "x"));

    const DuplicateRename r = CapDupWebFolderName(out.path(), c.webFolder, c.capitals);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(namesIn(out.path()), c.after);
    if (c.status == Status::Failed) {
      // The names are literal here, so another Failed row would have to use the same pair.
      EXPECT_EQ(renameFailureMessage(r),
                "The duplicate web folder \"Site1\" could not be renamed \"SITE1\": a folder of "
                "that name exists already.");
      EXPECT_TRUE(platform::exists(out.path() + "Site1/index.html") ||
                  platform::exists(out.path() + "SITE1/index.html"));
    }
  }
}

TEST(CapDupWebFolderName, AFileOfTheNameIsNotTheDuplicate) {
  platform::TempFolder out;
  ASSERT_TRUE(platform::writeFileAtomic(out.path() + "Site1", "not a folder"));
  EXPECT_EQ(CapDupWebFolderName(out.path(), "Site1", true).status, Status::NoDuplicate);
  EXPECT_EQ(namesIn(out.path()), std::vector<std::string>{"Site1"});
}

}  // namespace
}  // namespace trimora
