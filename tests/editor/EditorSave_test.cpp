#include "editor/EditorSave.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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
  const std::string arrow = "<p>\n\xE2\x86\x92</p>";
  const EncodedText bad = encodeForSaving(loaded.text + arrow, loaded.form);
  EXPECT_FALSE(bad.bytes);
  EXPECT_EQ(bad.unfitAt, loaded.text.size() + 4);
}

// A page in UTF-16 with its byte-order mark is edited as its text, and a
// save writes it in the same form, the mark first.
TEST(EditorSave, APageInUtf16IsEditedAsItsText) {
  auto wide = [](std::string_view ascii, bool littleEndian) {
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : ascii) out += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
    return out;
  };
  for (const bool littleEndian : {true, false}) {
    SCOPED_TRACE(littleEndian);
    Site site;
    const std::string page = wide("<meta charset=\"utf-16\">\r\n<p>one</p>\r\n", littleEndian);
    LoadedPage loaded;
    ASSERT_TRUE(loadPage(site.file("p.html", page), loaded));
    EXPECT_EQ(loaded.form.charset, littleEndian ? "UTF-16LE" : "UTF-16BE");
    EXPECT_EQ(loaded.form.lineEnd, "\r\n");
    EXPECT_NE(loaded.text.find("<p>one</p>\n"), std::string::npos);
    EXPECT_EQ(encodeForSaving(loaded.text, loaded.form).bytes, page);
    std::string edited = loaded.text;
    edited.replace(edited.find("one"), 3, "two");
    EXPECT_EQ(encodeForSaving(edited, loaded.form).bytes,
              wide("<meta charset=\"utf-16\">\r\n<p>two</p>\r\n", littleEndian));
  }
}

// A page of mixed line ends: the lines the edit left keep their own.
TEST(EditorSave, MixedLineEndsStayOnTheLinesNotEdited) {
  Site site;
  const std::string page = "one\r\ntwo\nthree\rfour\r\nfive\r\n";
  LoadedPage loaded;
  ASSERT_TRUE(loadPage(site.file("m.html", page), loaded));
  EXPECT_EQ(loaded.form.lineEnd, "\r\n");
  EXPECT_EQ(loaded.text, "one\ntwo\nthree\nfour\nfive\n");
  struct Case {
    std::string edited, want;
  };
  const Case cases[] = {
      {"one\ntwo\nthree\nfour\nfive\n", page},
      // A line changed in place, or several: line for line.
      {"one\ntwo\nTHREE\nfour\nfive\n", "one\r\ntwo\nTHREE\rfour\r\nfive\r\n"},
      {"ONE\ntwo\nthree\nFOUR\nfive\n", "ONE\r\ntwo\nthree\rFOUR\r\nfive\r\n"},
      // A line added: it takes the most common end; the rest keep theirs.
      {"one\ntwo\nnew\nthree\nfour\nfive\n", "one\r\ntwo\nnew\r\nthree\rfour\r\nfive\r\n"},
      // Lines joined: a stretch of another number of lines takes it too.
      {"one\ntwothree\nfour\nfive\n", "one\r\ntwothree\r\nfour\r\nfive\r\n"},
      {"one\ntwo\n", "one\r\ntwo\n"},
      // A last line without an end that is given one.
      {"one\ntwo\nthree\nfour\nfive\nsix\n", "one\r\ntwo\nthree\rfour\r\nfive\r\nsix\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(withLineEnds(c.edited, loaded.form), c.want) << c.edited;

  // A page of one line end keeps none of its text aside.
  ASSERT_TRUE(loadPage(site.file("u.html", "a\rb\r"), loaded));
  EXPECT_TRUE(loaded.form.mixed.empty());
  EXPECT_EQ(withLineEnds("a\nb\nc\n", loaded.form), "a\rb\rc\r");
}

// Save on a text the user did not change writes nothing where it was read
// from, and asks nothing about that file; a duplicate's text still goes to
// the web folder's file when the user says so.
TEST(EditorSave, AnUnchangedTextIsNotWrittenBack) {
  Site site("Site");
  const std::string top = site.output + "Site/";
  const std::string page = "a\r\nb\nc";
  struct Case {
    EditedFileKind kind;
    std::string f2;
    std::vector<DialogButton> answers;
    SaveOutcome outcome;
  };
  const Case cases[] = {
      {EditedFileKind::Original, site.file("Site/o.html", page), {}, SaveOutcome::Unchanged},
      {EditedFileKind::Optimized, site.file("Rerozovar Output/p.html", page), {}, SaveOutcome::Unchanged},
      {EditedFileKind::Duplicate, site.file("Rerozovar Output/Site/d.html", page), {DialogButton::Third},
       SaveOutcome::Unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f2);
    ScriptedDialogs dialogs;
    for (DialogButton b : c.answers) dialogs.answer(b);
    LoadedPage loaded;
    ASSERT_TRUE(loadPage(c.f2, loaded));
    SaveRequest request{.kind = c.kind, .f2 = c.f2, .textLf = loaded.text, .changed = false,
                        .form = loaded.form, .webFolderPath = site.web, .duplicateTop = top,
                        .outputPath = site.output};
    bool extra = false;
    EXPECT_EQ(SaveChanges(request, dialogs, extra).outcome, c.outcome);
    EXPECT_EQ(dialogs.count(), c.answers.size());
    EXPECT_EQ(Site::read(c.f2), page);
  }
  // "Original File" for an unchanged duplicate: the web folder's file gets it.
  const std::string web = site.file("Site/d.html", "old");
  ScriptedDialogs dialogs;
  dialogs.answer(DialogButton::Action);
  LoadedPage loaded;
  ASSERT_TRUE(loadPage(top + "d.html", loaded));
  SaveRequest request{.kind = EditedFileKind::Duplicate, .f2 = top + "d.html", .textLf = loaded.text,
                      .changed = false, .form = loaded.form, .webFolderPath = site.web,
                      .duplicateTop = top, .outputPath = site.output};
  bool extra = false;
  EXPECT_EQ(SaveChanges(request, dialogs, extra).outcome, SaveOutcome::Saved);
  EXPECT_EQ(Site::read(web), page);
}

TEST(EditorSave, EachSaveWritesOnlyWhereItMayAndNeverOverALockedFile) {
  Site site("Site");
  const std::string& web = site.web;
  const std::string top = site.output + "Site/";
  const auto lock = [](const std::string& path) { EXPECT_EQ(::chmod(path.c_str(), 0444), 0); };
  const auto link = [](const std::string& to, const std::string& at) {
    EXPECT_EQ(::symlink(to.c_str(), at.c_str()), 0);
  };
  site.file("Rerozovar Output/Site/a.html", "d");
  lock(site.file("Site/a.html", "w"));
  lock(site.file("Rerozovar Output/Site/e.html", "d"));
  site.folder("Rerozovar Output/Site/sub");
  link(site.file("Site/b.html", "w"), top + "b.html");
  link(site.file("Site/c.html", "w"), site.output + "c.html");
  const std::string own = site.file("elsewhere/d.html", "own");
  link(own, web + "d.html");
  site.file("Rerozovar Output/Site/f.html", "d");
  link(top + "f.html", top + "sub/f.html");

  struct Case {
    EditedFileKind kind;
    std::string f2;
    DialogButton answer;  // for the kind's question
    std::string file;     // what to look at afterwards
    std::string want;     // its content
    bool saved;
  };
  const Case cases[] = {
      // The web folder's counterpart of a duplicate is locked.
      {EditedFileKind::Duplicate, top + "a.html", DialogButton::Action, web + "a.html", "w", false},
      // A locked duplicate.
      {EditedFileKind::Duplicate, top + "e.html", DialogButton::Third, top + "e.html", "d", false},
      // The duplicate's link leads into the web folder: "Duplicate File"
      // and an optimized file never write there.
      {EditedFileKind::Duplicate, top + "b.html", DialogButton::Third, web + "b.html", "w", false},
      {EditedFileKind::Optimized, site.output + "c.html", DialogButton::Action, web + "c.html", "w", false},
      // A link inside the output folder is written through.
      {EditedFileKind::Optimized, top + "sub/f.html", DialogButton::Action, top + "f.html", "new", true},
      // The user's own file is written where its link leads.
      {EditedFileKind::Original, web + "d.html", DialogButton::Action, own, "new", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f2);
    ScriptedDialogs dialogs;
    if (c.kind != EditedFileKind::Optimized) dialogs.answer(c.answer);
    bool extra = false;
    SaveRequest request;
    request.kind = c.kind;
    request.f2 = c.f2;
    request.textLf = "new";
    request.webFolderPath = web;
    request.duplicateTop = top;
    request.outputPath = site.output;
    const SaveResult r = SaveChanges(request, dialogs, extra);
    EXPECT_EQ(r.outcome == SaveOutcome::Saved, c.saved);
    EXPECT_EQ(Site::read(c.file), c.want);
    if (!c.saved) {
      EXPECT_EQ(dialogs.lastMessage(), "Could not overwrite existing file. Changes have not been saved.");
    }
  }
  struct stat st;
  ASSERT_EQ(::stat((web + "a.html").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  for (const std::string& l : {top + "b.html", site.output + "c.html", web + "d.html", top + "sub/f.html"}) {
    ASSERT_EQ(::lstat(l.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << l;
  }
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
  request.textLf = "<meta charset=iso-8859-1>\n\xC3\xA9 \xE2\x86\x92";
  const SaveResult r = SaveChanges(request, dialogs, extra);
  EXPECT_EQ(r.outcome, SaveOutcome::Failed);
  EXPECT_EQ(r.unfitAt, 29u);
  ASSERT_EQ(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.lastMessage(),
            "The character \"\xE2\x86\x92\" in line 2 cannot be written in the page's character "
            "set iso-8859-1. Changes have not been saved.");
  EXPECT_EQ(Site::read(file), "<meta charset=iso-8859-1>\xE9");
  EXPECT_FALSE(extra);
}

}  // namespace trimora::editor

namespace trimora::editor {

// What another program wrote into the edited file while the editor had it
// open is not written over without a question, whose Return cancels; the
// web folder's counterpart of a duplicate was never read and is not asked
// about.
TEST(EditorSave, AFileChangedElsewhereMeanwhileIsWrittenOverOnlyWhenTheUserSays) {
  Site site("Site");
  const std::string top = site.output + "Site/";
  struct Case {
    const char* name;
    EditedFileKind kind;
    std::string f2;
    std::vector<DialogButton> answers;  // the kind's question, then the one about the change
    const char* meanwhile;              // what the other program leaves; nullptr: it deletes the file
    std::string want;                   // the file afterwards ("" for none)
    SaveOutcome outcome;
  };
  const Case cases[] = {
      {"optimized, cancelled", EditedFileKind::Optimized, site.output + "p.html",
       {DialogButton::Cancel}, "theirs", "theirs", SaveOutcome::Cancelled},
      {"optimized, saved anyway", EditedFileKind::Optimized, site.output + "q.html",
       {DialogButton::Action}, "theirs", "new", SaveOutcome::Saved},
      {"original, Continue then cancelled", EditedFileKind::Original, site.web + "o.html",
       {DialogButton::Action, DialogButton::Cancel}, "theirs", "theirs", SaveOutcome::Cancelled},
      {"duplicate file, cancelled", EditedFileKind::Duplicate, top + "d.html",
       {DialogButton::Third, DialogButton::Cancel}, "theirs", "theirs", SaveOutcome::Cancelled},
      {"deleted meanwhile, cancelled", EditedFileKind::Optimized, site.output + "r.html",
       {DialogButton::Cancel}, nullptr, "", SaveOutcome::Cancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    site.file(c.f2.substr(site.root.size()), "old");
    LoadedPage loaded;
    ASSERT_TRUE(loadPage(c.f2, loaded));
    if (c.meanwhile) site.file(c.f2.substr(site.root.size()), c.meanwhile);
    else ASSERT_EQ(::unlink(c.f2.c_str()), 0);
    ScriptedDialogs dialogs;
    for (DialogButton b : c.answers) dialogs.answer(b);
    SaveRequest request{.kind = c.kind, .f2 = c.f2, .textLf = "new", .form = loaded.form,
                        .webFolderPath = site.web, .duplicateTop = top, .outputPath = site.output};
    bool extra = false;
    const SaveResult r = SaveChanges(request, dialogs, extra);
    EXPECT_EQ(r.outcome, c.outcome);
    ASSERT_EQ(dialogs.count(), c.answers.size());
    const DialogRequest asked = dialogs.shown().back();
    EXPECT_EQ(asked.message, "The file \"" + platform::baseName(c.f2) + "\" was " +
                                 (c.meanwhile ? "changed" : "moved or deleted") +
                                 " by another program since it was opened.");
    EXPECT_EQ(asked.returnButton, DialogButton::Cancel);
    EXPECT_EQ(platform::exists(c.f2) ? Site::read(c.f2) : std::string(), c.want);
    // What the save wrote is the file as the editor knows it now.
    EXPECT_EQ(r.edited.known, c.outcome == SaveOutcome::Saved);
  }
  // Unchanged on disk, or the duplicate's text sent to the web folder's own
  // file: no further question.
  const std::string d = site.file("Rerozovar Output/Site/e.html", "old");
  site.file("Site/e.html", "web");
  for (const DialogButton where : {DialogButton::Third, DialogButton::Action}) {
    LoadedPage loaded;
    ASSERT_TRUE(loadPage(d, loaded));
    if (where == DialogButton::Action) site.file("Rerozovar Output/Site/e.html", "theirs");
    ScriptedDialogs dialogs;
    dialogs.answer(where);
    SaveRequest request{.kind = EditedFileKind::Duplicate, .f2 = d, .textLf = "new",
                        .form = loaded.form, .webFolderPath = site.web, .duplicateTop = top,
                        .outputPath = site.output};
    bool extra = false;
    EXPECT_EQ(SaveChanges(request, dialogs, extra).outcome, SaveOutcome::Saved);
    EXPECT_EQ(dialogs.count(), 1u);
  }
  EXPECT_EQ(Site::read(site.web + "e.html"), "new");
}

}  // namespace trimora::editor
