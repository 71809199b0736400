#include "editor/EditorSave.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "app/ScriptedDialogs.h"
#include "platform/Files.h"
#include "processing/RunTestSupport.h"

namespace trimora::editor {

namespace {

using testing::Site;

}  // namespace

TEST(EditorSave, DuplicateToOriginalByWholeComponents) {
  Site site("Site");
  const std::string& web = site.web;
  const std::string top = site.output + "Site/";
  site.file("Site/MySite/x.html", "w");
  site.file("Site/docs/a.html", "w");
  site.file("Rerozovar Output/Site/MySite/x.html", "d");
  site.file("Rerozovar Output/Site/docs/a.html", "d");
  const std::string other = site.file("Rerozovar Output/other.html", "o");
  const std::string secret = site.file("secret.html", "s");
  ASSERT_EQ(::symlink(secret.c_str(), (web + "link.html").c_str()), 0);
  site.file("Rerozovar Output/Site/link.html", "d");

  struct Case {
    std::string duplicateFile;
    std::string want;  // "" refused
  };
  const Case cases[] = {
      {top + "docs/a.html", web + "docs/a.html"},
      // The web folder's name inside the path is not searched for.
      {top + "MySite/x.html", web + "MySite/x.html"},
      {top + "docs/../docs/a.html", web + "docs/a.html"},
      // Not a file of the duplicate.
      {other, ""},
      {top + "../../../secret.html", ""},
      {top, ""},
      // Its counterpart is a link that leads out of the web folder.
      {top + "link.html", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(originalFileOf(c.duplicateFile, top, web), c.want) << c.duplicateFile;
}

TEST(EditorSave, LineEndsAndCharacterSetAsRead) {
  EXPECT_EQ(lineEndOf("a\r\nb\r\nc\nd"), "\r\n");
  EXPECT_EQ(lineEndOf("a\rb\rc"), "\r");
  EXPECT_EQ(lineEndOf("a\nb\r\n"), "\n");
  EXPECT_EQ(lineEndOf("one line"), "\n");

  Site site;
  const std::string page = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\r\n"
                           "<p>caf\xE9</p>\r\n";
  LoadedPage loaded;
  ASSERT_TRUE(loadPage(site.file("p.html", page), loaded));
  EXPECT_EQ(loaded.form.charset, "iso-8859-1");
  EXPECT_EQ(loaded.form.lineEnd, "\r\n");
  EXPECT_EQ(loaded.text.find('\r'), std::string::npos);
  EXPECT_NE(loaded.text.find("caf\xC3\xA9"), std::string::npos);
  // Unchanged, it goes back byte for byte.
  EXPECT_EQ(encodeForSaving(loaded.text, loaded.form).bytes, page);

  // A character the set cannot hold: where it stands in the editor's text.
  const std::string euro = "<p>\n\xE2\x82\xAC</p>";
  const EncodedText bad = encodeForSaving(loaded.text + euro, loaded.form);
  EXPECT_FALSE(bad.bytes);
  EXPECT_EQ(bad.unfitAt, loaded.text.size() + 4);
}

TEST(EditorSave, SaveFileKeepsModeAndLabelAndAdvancesTheDate) {
  Site site;
  const std::string dir = site.folder("t");
  const std::string file = site.file("t/a.html", "old");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const bool labels = ::setxattr(file.c_str(), "user.xdg.tags", "red", 3, 0) == 0;
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);

  ASSERT_TRUE(SaveFile(file, "new", false));
  EXPECT_EQ(Site::read(file), "new");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_GT(st.st_mtime, 1000000000);
  if (labels) {
    char value[16] = {};
    EXPECT_EQ(::getxattr(file.c_str(), "user.xdg.tags", value, sizeof value), 3);
    EXPECT_STREQ(value, "red");
  }

  // Through a link the link's file is written, the link stays.
  ASSERT_EQ(::symlink(file.c_str(), (dir + "l.html").c_str()), 0);
  ASSERT_TRUE(SaveFile(dir + "l.html", "via link", false));
  EXPECT_EQ(Site::read(file), "via link");
  struct stat lst;
  ASSERT_EQ(::lstat((dir + "l.html").c_str(), &lst), 0);
  EXPECT_TRUE(S_ISLNK(lst.st_mode));

  // A folder is never written over; a missing file only where allowed.
  EXPECT_FALSE(SaveFile(dir, "x", true));
  EXPECT_FALSE(SaveFile(dir + "gone.html", "x", false));
  EXPECT_FALSE(platform::exists(dir + "gone.html"));
  EXPECT_TRUE(SaveFile(dir + "gone.html", "x", true));
  // No temporary file stays behind.
  std::vector<std::string> names;
  ASSERT_TRUE(platform::listDirectory(dir, names));
  EXPECT_EQ(names.size(), 3u);
}

TEST(EditorSave, AnUnwritableCharacterIsReportedBeforeAnyQuestion) {
  Site site;
  const std::string file = site.file("a.html", "<meta charset=iso-8859-1>\xE9");
  ScriptedDialogs dialogs;
  bool extra = false;
  SaveRequest request;
  request.kind = EditedFileKind::Duplicate;
  request.f2 = file;
  request.form.charset = "iso-8859-1";
  request.form.declared = "iso-8859-1";
  request.textLf = "<meta charset=iso-8859-1>\n\xC3\xA9 \xE2\x82\xAC";
  const SaveResult r = SaveChanges(request, dialogs, extra);
  EXPECT_EQ(r.outcome, SaveOutcome::Failed);
  EXPECT_EQ(r.unfitAt, 29u);
  ASSERT_EQ(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.lastMessage(),
            "The character \"\xE2\x82\xAC\" in line 2 cannot be written in the page's character "
            "set iso-8859-1. Changes have not been saved.");
  EXPECT_EQ(Site::read(file), "<meta charset=iso-8859-1>\xE9");
  EXPECT_FALSE(extra);
}

}  // namespace trimora::editor
