// The code editor on real widgets: filling, search, find and replace,
// saving to the web folder or the duplicate, and closing.

#include "ui/editor/EditCodeWindow.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

#include "platform/Files.h"
#include "processing/RunTestSupport.h"
#include "ui/Mnemonics.h"
#include "ui/TestServices.h"
#include "ui/editor/CodeEditField.h"
#include "ui/editor/FindReplaceWindow.h"
#include "ui/main/EditorPart.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

namespace {

using editor::EditedFileKind;

// A web folder "Site" with its duplicate in the output folder.
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    web = site.web;
    output = site.output;
    duplicate = output + "Site/";
    t.state.thisWebFolderPath = web;
    t.state.WebFolderName = "Site";
    t.state.RerozovarOutputPath = output;
    window = std::make_unique<MainWindow>(t.services);
  }

  EditCodeWindow* edit(const std::string& path, EditedFileKind kind, std::string_view text = {}) {
    if (!text.empty()) write(path, text);
    auto* part = window->part<EditorPart>();
    EXPECT_TRUE(part->editFile(path, kind));
    EditCodeWindow* ed = part->editor();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ed->field()->isLoading(); }));
    EXPECT_TRUE(QTest::qWaitForWindowActive(ed));
    return ed;
  }
  static QPushButton* button(QWidget* w, const char* name) {
    auto* b = w->findChild<QPushButton*>(name);
    EXPECT_TRUE(b) << name;
    return b;
  }
  static std::pair<int, int> selection(EditCodeWindow* ed) {
    const QTextCursor c = ed->field()->textCursor();
    return {c.selectionStart(), c.selectionEnd()};
  }
  FindReplaceWindow* dialog(EditCodeWindow* ed) { return ed->findReplaceWindow(); }
  bool editorOpen() { return window->part<EditorPart>()->editor() != nullptr; }
  // Runs posted work, the closed windows' deletion included.
  void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void write(const std::string& path, std::string_view data) {
    site.file(path.substr(site.root.size()), std::string(data));
  }
  static std::string read(const std::string& path) { return testing::Site::read(path); }

  testing::Site site{"Site"};
  TestServices t;
  std::string web, output, duplicate;
  std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(EditorTest, FillShowsTheFileWithItsKind) {
  EditCodeWindow* ed = edit(duplicate + "a.html", EditedFileKind::Duplicate, "<p>dup</p>\n");
  EXPECT_TRUE(ed->isVisible());
  EXPECT_EQ(ed->windowTitle(), "a.html   (Duplicate File)");
  EXPECT_EQ(button(ed, "SaveEdit")->text(), "Save...");
  EXPECT_FALSE(button(ed, "FindNextButton")->isEnabled());
  EXPECT_EQ(ed->field()->pageText(), "<p>dup</p>\n");
  EXPECT_FALSE(t.state.codeChanged);
  QTest::keyClicks(ed->field(), "x");
  EXPECT_TRUE(t.state.codeChanged);

  ed->field()->document()->setModified(false);
  // A page deep in the tree: its whole path, shown as it is.
  const std::string deep = web + "a/b/<b>c/d.html";
  ed = edit(deep, EditedFileKind::Original, "<p>web</p>");
  EXPECT_EQ(ed->windowTitle(), "d.html   (Original File)");
  EXPECT_EQ(button(ed, "SaveEdit")->text(), "Save");
  auto* path = ed->findChild<QLabel*>("currentPath");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->text().toStdString(), deep);
  EXPECT_EQ(path->textFormat(), Qt::PlainText);
}

// Save on a page nobody changed leaves every byte and its date; an edited
// page keeps the line ends of the lines not edited.
TEST_F(EditorTest, EveryMnemonicOfTheEditorAndItsFindWindowIsItsOwn) {
  EditCodeWindow* ed = edit(duplicate + "a.html", EditedFileKind::Duplicate, "<p>dup</p>\n");
  EXPECT_EQ(clashes(ed), QStringList()) << "F&ind... beside the &File menu";
  ed->showFindReplace(1);
  ASSERT_TRUE(dialog(ed));
  EXPECT_EQ(clashes(dialog(ed)), QStringList());
}

// The keyboard alone in the editor and its Find & Replace window: Return
// on a focused button presses that button at once and leaves it up (a
// theme whose buttons take Return would press it again at the release),
// Return in the find field presses Find once, Escape, Cancel and Ctrl+W
// close the find window, Ctrl+Q quits from both windows, Ctrl+W closes
// the editor.
TEST_F(EditorTest, EachKeyPressDoesOneThingInTheEditorAndItsFindWindow) {
  int quits = 0;
  t.actions.setHandler("FileQuit", [&] { ++quits; });
  EditCodeWindow* ed = edit(output + "a.html", EditedFileKind::Optimized, "<p>one</p> <p>two</p>\n");
  EXPECT_EQ(QApplication::focusWidget(), ed->field()) << "the page, to type in";
  const auto pressReturn = [](QWidget* on) {
    on->setFocus(Qt::TabFocusReason);
    QTest::keyPress(on, Qt::Key_Return);
    if (auto* b = qobject_cast<QPushButton*>(on)) {
      EXPECT_FALSE(b->isDown()) << "left down";
    }
    QTest::keyRelease(QApplication::focusWidget() ? QApplication::focusWidget() : on, Qt::Key_Return);
    QTest::qWait(150);  // longer than an animated click lasts
  };

  pressReturn(button(ed, "FindButton"));
  FindReplaceWindow* find = dialog(ed);
  ASSERT_TRUE(find && find->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowActive(find));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(quits, 1) << "Ctrl+Q in Find & Replace";
  for (const char* how : {"Escape", "Ctrl+W", "Return on Cancel"}) {
    SCOPED_TRACE(how);
    find = &ed->showFindReplace(0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(find));
    if (how[0] == 'E') {
      QTest::keyClick(find->FindText, Qt::Key_Escape);
    } else if (how[0] == 'C') {
      QTest::keyClick(find->FindText, Qt::Key_W, Qt::ControlModifier);
    } else {
      pressReturn(find->CancelFind);
    }
    settle();
    EXPECT_FALSE(dialog(ed)) << "still open";
    EXPECT_FALSE(ed->TextFound);
  }
  // Return in the find field finds the first match, once.
  find = &ed->showFindReplace(0);
  QTest::keyClicks(find->FindText, "<p>");
  pressReturn(find->FindText);
  settle();
  EXPECT_FALSE(dialog(ed));
  EXPECT_EQ(selection(ed), std::make_pair(0, 3));
  EXPECT_EQ(t.dialogs.count(), 0u);

  ed->activateWindow();  // the offscreen desktop gives it back no focus
  ASSERT_TRUE(QTest::qWaitForWindowActive(ed));
  QTest::keyClick(ed->field(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(quits, 2) << "Ctrl+Q in the editor";
  // Return on a focused Cancel cancels: at once, and once.
  pressReturn(button(ed, "CancelEdit"));
  settle();
  EXPECT_FALSE(editorOpen());
  ed = edit(output + "a.html", EditedFileKind::Optimized);
  QTest::keyClick(ed->field(), Qt::Key_W, Qt::ControlModifier);
  settle();
  EXPECT_FALSE(editorOpen()) << "Ctrl+W";
}

TEST_F(EditorTest, SavingAnUntouchedPageLeavesItAsItWas) {
  const std::string page = web + "mixed.html";
  const std::string bytes = "<p>one</p>\r\n<p>two</p>\n<p>three</p>\r<p>four</p>\r\n";
  write(page, bytes);
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, page.c_str(), old, 0), 0);
  const auto mtime = [&] {
    struct stat st {};
    EXPECT_EQ(::stat(page.c_str(), &st), 0);
    return st.st_mtime;
  };

  for (bool typedAndUndone : {false, true}) {
    EditCodeWindow* ed = edit(page, EditedFileKind::Original);
    if (typedAndUndone) {
      QTest::keyClicks(ed->field(), "x");
      ed->field()->undo();
    }
    QTest::mouseClick(button(ed, "SaveEdit"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(editorOpen());
    EXPECT_EQ(t.dialogs.count(), 0u) << "nothing to save, nothing to ask";
    EXPECT_EQ(read(page), bytes);
    EXPECT_EQ(mtime(), 1000000000);
  }

  // Edited: the backup question, then the lines not edited keep their ends.
  EditCodeWindow* ed = edit(page, EditedFileKind::Original);
  QTextCursor at = ed->field()->textCursor();
  at.setPosition(ed->field()->documentPosition(static_cast<int>(std::string("<p>one</p>\n<p>two</p>\n").size())));
  ed->field()->setTextCursor(at);
  QTest::keyClicks(ed->field(), "new");
  QTest::keyClick(ed->field(), Qt::Key_Return);
  t.dialogs.answer(DialogButton::Action);  // "Continue"
  QTest::mouseClick(button(ed, "SaveEdit"), Qt::LeftButton);
  settle();
  EXPECT_FALSE(editorOpen());
  EXPECT_EQ(read(page), "<p>one</p>\r\n<p>two</p>\nnew\r\n<p>three</p>\r<p>four</p>\r\n");
}

TEST_F(EditorTest, SavingADuplicateGoesWhereTheUserSays) {
  struct Case {
    DialogButton answer;
    bool webChanged, duplicateChanged, stillOpen;
  };
  const Case cases[] = {
      {DialogButton::Action, true, false, false},  // "Original File"
      {DialogButton::Third, false, true, false},   // "Duplicate File"
      {DialogButton::Cancel, false, false, true},
  };
  for (const Case& c : cases) {
    write(web + "docs/a.html", "<p>web</p>\n");
    EditCodeWindow* ed = edit(duplicate + "docs/a.html", EditedFileKind::Duplicate, "<p>dup</p>\n");
    QTest::keyClicks(ed->field(), "X");
    t.dialogs.answer(c.answer);
    QTest::mouseClick(button(ed, "SaveEdit"), Qt::LeftButton);
    settle();
    EXPECT_EQ(read(web + "docs/a.html"), c.webChanged ? "X<p>dup</p>\n" : "<p>web</p>\n");
    EXPECT_EQ(read(duplicate + "docs/a.html"), c.duplicateChanged ? "X<p>dup</p>\n" : "<p>dup</p>\n");
    ASSERT_EQ(editorOpen(), c.stillOpen);
    // One question only: the web folder's file is not asked about again.
    EXPECT_EQ(t.dialogs.lastMessage(),
              "Do you want to save the changes to the original or the duplicate file?");
    EXPECT_FALSE(t.state.ExtraCancelButton);
    if (c.stillOpen) {
      EXPECT_EQ(ed->field()->pageText(), "X<p>dup</p>\n");
      t.dialogs.answer(DialogButton::Third);  // "Don't Save"
      ed->close();
      settle();
    }
  }
  EXPECT_TRUE(t.dialogs.allAnswersUsed());
}

TEST_F(EditorTest, TheWebFoldersOwnFileAsksForABackupFirst) {
  for (DialogButton answer : {DialogButton::Cancel, DialogButton::Action}) {
    EditCodeWindow* ed = edit(web + "a.html", EditedFileKind::Original, "old");
    QTest::keyClicks(ed->field(), "new ");
    t.dialogs.answer(answer);
    t.actions.action("FileSave", MenuBarKind::CodeEditor)->trigger();
    settle();
    EXPECT_EQ(t.dialogs.lastMessage(),
              "You are about to save the changes to the original file.\nIf you don't have a backup "
              "copy, it is recommended to cancel and make a backup copy first.");
    EXPECT_EQ(read(web + "a.html"), answer == DialogButton::Action ? "new old" : "old");
    EXPECT_EQ(editorOpen(), answer == DialogButton::Cancel);
    if (editorOpen()) {
      t.dialogs.answer(DialogButton::Third);
      ed->close();
      settle();
    }
  }
}

TEST_F(EditorTest, APageIsWrittenInItsCharacterSetAndLineEnds) {
  const std::string page =
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\r\n"
      "<p>caf\xE9</p>\r\n";
  EditCodeWindow* ed = edit(output + "p.html", EditedFileKind::Optimized, page);
  EXPECT_NE(ed->field()->pageText().indexOf(QString::fromUtf8("caf\xC3\xA9")), -1);
  ed->field()->insertPlainText(QString::fromUtf8("\xC3\xA9"));
  QTest::mouseClick(button(ed, "SaveEdit"), Qt::LeftButton);
  settle();
  EXPECT_FALSE(editorOpen());
  EXPECT_EQ(read(output + "p.html"), "\xE9" + page);

  // A character the set cannot hold: said, shown, nothing written.
  ed = edit(output + "p.html", EditedFileKind::Optimized);
  QTextCursor end = ed->field()->textCursor();
  end.movePosition(QTextCursor::End);
  ed->field()->setTextCursor(end);
  ed->field()->insertPlainText(QString::fromUtf8("\xE2\x86\x92"));
  QTest::mouseClick(button(ed, "SaveEdit"), Qt::LeftButton);
  settle();
  ASSERT_TRUE(editorOpen());
  EXPECT_NE(t.dialogs.lastMessage().find("cannot be written in the page's character set iso-8859-1"),
            std::string::npos);
  EXPECT_EQ(ed->field()->selectedPageText(), QString::fromUtf8("\xE2\x86\x92"));
  EXPECT_EQ(read(output + "p.html"), "\xE9" + page);
  t.dialogs.answer(DialogButton::Third);
  ed->close();
  settle();

  // A page in UTF-16 with its byte-order mark shows its text, and goes back
  // in UTF-16, the mark first.
  auto utf16 = [](std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (const char c : ascii) out += std::string{c, '\0'};
    return out;
  };
  ed = edit(output + "w.html", EditedFileKind::Optimized, utf16("<p>one</p>\r\n"));
  EXPECT_NE(ed->field()->pageText().indexOf("<p>one</p>"), -1);
  ed->field()->moveCursor(QTextCursor::End);
  ed->field()->insertPlainText("<p>two</p>\n");
  QTest::mouseClick(button(ed, "SaveEdit"), Qt::LeftButton);
  settle();
  EXPECT_FALSE(editorOpen());
  EXPECT_EQ(read(output + "w.html"), utf16("<p>one</p>\r\n<p>two</p>\r\n"));

  // A page in UTF-8 that begins with a byte-order mark keeps it.
  ed = edit(output + "m.php", EditedFileKind::Optimized, "\xEF\xBB\xBF<?php echo 1; ?>\n");
  ed->field()->moveCursor(QTextCursor::End);
  ed->field()->insertPlainText("<p>two</p>\n");
  QTest::mouseClick(button(ed, "SaveEdit"), Qt::LeftButton);
  settle();
  EXPECT_FALSE(editorOpen());
  EXPECT_EQ(read(output + "m.php"), "\xEF\xBB\xBF<?php echo 1; ?>\n<p>two</p>\n");
}

TEST_F(EditorTest, AChangedEditorAsksBeforeItCloses) {
  EditCodeWindow* ed = edit(output + "a.html", EditedFileKind::Optimized, "text");
  // Unchanged: closes without a word.
  EXPECT_TRUE(ed->close());
  settle();
  EXPECT_EQ(t.dialogs.count(), 0u);

  ed = edit(output + "a.html", EditedFileKind::Optimized);
  QTest::keyClicks(ed->field(), "more ");
  // The close button and Cancel (also Escape) ask; Cancel keeps it open.
  t.dialogs.answer(DialogButton::Cancel);
  EXPECT_FALSE(ed->close());
  t.dialogs.answer(DialogButton::Cancel);
  QTest::keyClick(ed->field(), Qt::Key_Escape);
  settle();
  ASSERT_TRUE(editorOpen());
  EXPECT_EQ(t.dialogs.lastMessage(), "Do you want to save the changes to \"a.html\"?");
  EXPECT_EQ(ed->field()->pageText(), "more text");
  // "Don't Save" drops the changes.
  t.dialogs.answer(DialogButton::Third);
  QTest::mouseClick(button(ed, "CancelEdit"), Qt::LeftButton);
  settle();
  EXPECT_FALSE(editorOpen());
  EXPECT_EQ(read(output + "a.html"), "text");
  // Undoing every change leaves nothing to ask about.
  ed = edit(output + "a.html", EditedFileKind::Optimized);
  QTest::keyClicks(ed->field(), "z");
  ed->field()->undo();
  const std::size_t asked = t.dialogs.count();
  EXPECT_TRUE(ed->close());
  EXPECT_EQ(t.dialogs.count(), asked);
}

TEST_F(EditorTest, TheStoredGeometryKeysRoundTrip) {
  PrefFileItem& prefs = t.state.AppPrefs;
  const auto key = [&](const char* k) { return prefs.readItem("General Preferences", k); };
  prefs.writeItemString("General Preferences", "EditCodeHeight", "400");
  prefs.writeItemString("General Preferences", "EditCodeWidth", "600");
  prefs.writeItemString("General Preferences", "EditCodeLeft", "40");
  prefs.writeItemString("General Preferences", "EditCodeTop", "60");
  EditCodeWindow* ed = edit(output + "a.html", EditedFileKind::Optimized, "x");
  EXPECT_EQ(ed->geometry(), QRect(40, 60, 600, 400));
  ed->setGeometry(50, 70, 620, 410);
  settle();
  EXPECT_EQ(key("EditCodeLeft"), "50");
  EXPECT_EQ(key("EditCodeTop"), "70");
  ed->close();
  settle();
  EXPECT_EQ(key("EditCodeHeight"), "410");
  EXPECT_EQ(key("EditCodeWidth"), "620");
  ed = edit(output + "a.html", EditedFileKind::Optimized);
  EXPECT_EQ(ed->geometry(), QRect(50, 70, 620, 410));
  ed->close();
}

TEST_F(EditorTest, FindAndFindNextFindOverlappingMatches) {
  EditCodeWindow* ed = edit(output + "a.html", EditedFileKind::Optimized, "aaa");
  QAction* findNext = t.actions.action("EditFindNext", MenuBarKind::CodeEditor);
  QAction* replace = t.actions.action("EditReplace", MenuBarKind::CodeEditor);
  t.actions.refresh();
  EXPECT_FALSE(findNext->isEnabled());

  t.actions.action("EditFind", MenuBarKind::CodeEditor)->trigger();
  FindReplaceWindow* d = dialog(ed);
  ASSERT_TRUE(d && d->isVisible());
  EXPECT_EQ(d->TabPanel1->currentIndex(), 0);
  EXPECT_FALSE(d->FindButton->isEnabled());
  QTest::keyClicks(d->FindText, "AA");
  QTest::mouseClick(d->FindButton, Qt::LeftButton);
  settle();
  EXPECT_FALSE(dialog(ed));
  EXPECT_EQ(selection(ed), std::make_pair(0, 2));
  EXPECT_TRUE(findNext->isEnabled());
  EXPECT_TRUE(replace->isEnabled());
  EXPECT_TRUE(ed->currentString.isEmpty());

  QTest::mouseClick(button(ed, "FindNextButton"), Qt::LeftButton);
  EXPECT_EQ(selection(ed), std::make_pair(1, 3));
  EXPECT_EQ(t.dialogs.count(), 0u);
  findNext->trigger();
  EXPECT_EQ(t.dialogs.lastMessage(), "No more occurrences of \"AA\" were found.");
  EXPECT_EQ(selection(ed), std::make_pair(1, 3));
  EXPECT_FALSE(button(ed, "FindNextButton")->isEnabled());
  EXPECT_FALSE(findNext->isEnabled());
  EXPECT_FALSE(replace->isEnabled());

  // A new search that misses, typed by the user: no hints.
  ed->FindString("<tr class", {}, false, false);
  EXPECT_EQ(t.dialogs.lastMessage(), "\"<tr class\" not found.");
  EXPECT_TRUE(t.dialogs.shown().back().explanation.empty());
  ed->close();
}

TEST_F(EditorTest, ReplaceAndReplaceAll) {
  EditCodeWindow* ed = edit(output + "a.html", EditedFileKind::Optimized, "ab AB aB");
  ed->showFindReplace(1);
  FindReplaceWindow* d = dialog(ed);
  QTest::keyClicks(d->SearchText, "ab");
  EXPECT_EQ(d->ReplaceText->text(), "ab");
  d->ReplaceText->setText("AbAb");
  QTest::mouseClick(d->ReplaceAllButton, Qt::LeftButton);
  settle();
  EXPECT_FALSE(dialog(ed));
  EXPECT_EQ(ed->field()->pageText(), "AbAb AbAb AbAb");
  ed->field()->undo();
  EXPECT_EQ(ed->field()->pageText(), "ab AB aB");

  // Replace changes the first occurrence only; Find Next then goes on
  // from just after it and replaces nothing.
  ed->FindString("b", "XY", false, true);
  EXPECT_EQ(ed->field()->pageText(), "aXY AB aB");
  ed->FindString("b", {}, true, false);
  EXPECT_EQ(ed->field()->pageText(), "aXY AB aB");
  EXPECT_EQ(ed->field()->selectedPageText(), "B");
  EXPECT_EQ(selection(ed), std::make_pair(5, 6));
  t.dialogs.answer(DialogButton::Third);
  ed->close();
}

TEST_F(EditorTest, FindButtonOffersTheSelectedRowsTag) {
  t.state.FunctionIndex = 1;
  window->part<LogListPart>()->DefineColumnWidths();
  window->part<LogListPart>()->appendRows(
      {{{"Site/a.html", "Found 1 incomplete <div class=x> block", ""}, ""}});
  window->controls().LogList->selectRow(0);

  EditCodeWindow* ed = edit(output + "a.html", EditedFileKind::Optimized, "<div class=x>");
  QTest::mouseClick(button(ed, "FindButton"), Qt::LeftButton);
  FindReplaceWindow* d = dialog(ed);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->FindText->text(), "<div class=x");
  EXPECT_TRUE(d->FindButton->isEnabled());
  EXPECT_FALSE(ed->customSearch);
  d->TabPanel1->setCurrentIndex(1);
  EXPECT_EQ(d->SearchText->text(), "<div class=x");
  EXPECT_EQ(d->ReplaceText->text(), "<div class=x");
  EXPECT_TRUE(d->ReplaceButton->isEnabled());
  EXPECT_TRUE(d->ReplaceAllButton->isEnabled());

  // The space buttons: on the Replace tab both fields end as the find text.
  d->SearchText->setText("my page");
  d->ReplaceText->setText("new name");
  QTest::mouseClick(d->PushButton1, Qt::LeftButton);
  EXPECT_EQ(d->SearchText->text(), "my%20page");
  EXPECT_EQ(d->ReplaceText->text(), "my%20page");
  d->TabPanel1->setCurrentIndex(0);
  d->FindText->setText("my new page.html");
  QTest::mouseClick(d->PushButton2, Qt::LeftButton);
  EXPECT_EQ(d->FindText->text(), "my%20new%20page.html");
  EXPECT_FALSE(ed->customSearch);
  // Emptying the field: the user's own search, Find off.
  d->FindText->clear();
  EXPECT_TRUE(ed->customSearch);
  EXPECT_FALSE(d->FindButton->isEnabled());
  QTest::mouseClick(d->CancelFind, Qt::LeftButton);
  settle();
  EXPECT_FALSE(dialog(ed));
  EXPECT_TRUE(ed->currentString.isEmpty());
  ed->close();
}

// The guessed search text is selected on the tab the user switches to:
// typing replaces it rather than adding to it.
TEST_F(EditorTest, TypingOnTheOtherTabReplacesTheGuess) {
  t.state.FunctionIndex = 1;
  window->part<LogListPart>()->DefineColumnWidths();
  window->part<LogListPart>()->appendRows({{{"Site/a.html", "Found 1 incomplete <div> block", ""}, ""}});
  window->controls().LogList->selectRow(0);
  EditCodeWindow* ed = edit(output + "a.html", EditedFileKind::Optimized, "<div>line</div>");
  QTest::mouseClick(button(ed, "FindButton"), Qt::LeftButton);
  FindReplaceWindow* d = dialog(ed);
  ASSERT_TRUE(d);
  d->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(d));
  ASSERT_EQ(d->FindText->text(), "<div");
  QTabBar* tabs = d->TabPanel1->tabBar();
  for (const int tab : {1, 0, 1}) {
    SCOPED_TRACE(tab);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
    QLineEdit* field = tab == 1 ? d->SearchText : d->FindText;
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    ASSERT_EQ(d->focusWidget(), field);
    EXPECT_EQ(field->selectedText(), "<div");
  }
  QTest::keyClicks(d->focusWidget(), "line");
  EXPECT_EQ(d->SearchText->text(), "line");
  QTest::mouseClick(d->CancelReplace, Qt::LeftButton);
  settle();
  ed->close();
}

TEST_F(EditorTest, LongLinesAreJoinedBlocksButOneLineOfThePage) {
  // An optimized page: one long line, and a short one.
  std::string line;
  while (line.size() < 7000) line += "<td class=\"c\">cell</td>";
  const std::string page = line + "\r\nshort\r\n";
  EditCodeWindow* ed = edit(output + "long.html", EditedFileKind::Optimized, page);
  CodeEditField* f = ed->field();
  ASSERT_GT(f->document()->blockCount(), 3);
  for (QTextBlock b = f->document()->begin(); b.isValid(); b = b.next())
    EXPECT_LE(b.length(), CodeEditField::kLongestBlock + 1);
  const QString text = QString::fromStdString(line) + "\nshort\n";
  EXPECT_EQ(f->pageText(), text);

  // A search across a join selects exactly the match.
  const QTextBlock second = f->document()->begin().next();
  ASSERT_TRUE(isJoin(second));
  const int joinAt = f->pageIndex(second.position());
  const QString across = text.mid(joinAt - 3, 7);
  ed->FindString(across, {}, false, false);
  EXPECT_EQ(f->selectedPageText(), across);
  EXPECT_EQ(t.dialogs.count(), 0u);
  // Copying it gives no line end.
  f->copy();
  EXPECT_EQ(QApplication::clipboard()->text(), across);

  // Backspace and Delete at a join take the page's characters beside it.
  QTextCursor c(second);
  f->setTextCursor(c);
  QTest::keyClick(f, Qt::Key_Backspace);
  QString want = text;
  want.remove(joinAt - 1, 1);
  EXPECT_EQ(f->pageText(), want);
  // Return is a real line end, also inside a joined block; undo takes the
  // edits back and leaves the joins.
  const QTextBlock joined = f->document()->begin().next();
  ASSERT_TRUE(isJoin(joined));
  c = QTextCursor(joined);
  c.setPosition(joined.position() + 5);
  f->setTextCursor(c);
  const int at = f->pageIndex(c.position());
  QTest::keyClick(f, Qt::Key_Return);
  want.insert(at, u'\n');
  EXPECT_EQ(f->pageText(), want);
  f->selectAll();
  QTest::keyClick(f, Qt::Key_Delete);
  EXPECT_EQ(f->pageText(), "");
  while (f->document()->isUndoAvailable()) f->undo();
  EXPECT_EQ(f->pageText(), text);

  // Saved unchanged, the file keeps every byte.
  QTest::keyClicks(f, "x");
  f->undo();
  QTest::mouseClick(button(ed, "SaveEdit"), Qt::LeftButton);
  settle();
  EXPECT_EQ(read(output + "long.html"), page);
}

TEST_F(EditorTest, BlockBreakCharactersStayTheCharactersTheyWere) {
  // U+2028, U+2029 inside a script's string and the two frame marks, on a
  // line long enough to load in several batches.
  const std::string separators = "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c\xEF\xB7\x90" "d\xEF\xB7\x91";
  std::string line;
  while (line.size() < 300000) line += "<td class=\"c\">cell</td>";
  const std::string page = "<script>var s = \"" + separators + "\";</script>\r\n" + line +
                           "<script>t = \"\xE2\x80\xA9\";</script>\r\n";
  EditCodeWindow* ed = edit(output + "s.html", EditedFileKind::Optimized, page);
  CodeEditField* f = ed->field();
  const QString text = QString::fromUtf8(page).replace("\r\n", "\n");
  EXPECT_EQ(f->pageText(), text);
  int lines = 0;
  for (QTextBlock b = f->document()->begin(); b.isValid(); b = b.next()) lines += isJoin(b) ? 0 : 1;
  EXPECT_EQ(lines, text.count(u'\n') + 1) << "no character became a line of its own";

  // Copied and pasted at the end, they stay what they were.
  const QString quoted = QString::fromUtf8(separators);
  ed->FindString(quoted, {}, false, false);
  EXPECT_EQ(f->selectedPageText(), quoted);
  f->copy();
  EXPECT_EQ(QApplication::clipboard()->text(), quoted);
  f->moveCursor(QTextCursor::End);
  f->paste();
  QApplication::clipboard()->setText(QString::fromUtf8("x\r\nz\xE2\x80\xA9"));
  f->paste();
  // Typing right after one is plain text.
  QTest::keyClicks(f, "y");
  const QString added = quoted + QString::fromUtf8("x\nz\xE2\x80\xA9y");
  EXPECT_EQ(f->pageText(), text + added);
  // Deleted and undone, it is back as itself.
  f->selectPageRange(static_cast<int>(f->pageText().size()) - 2, 1);
  QTest::keyClick(f, Qt::Key_Delete);
  EXPECT_EQ(f->pageText(), text + added.chopped(2) + "y");
  f->undo();
  EXPECT_EQ(f->pageText(), text + added);
  QTest::mouseClick(button(ed, "SaveEdit"), Qt::LeftButton);
  settle();
  ASSERT_FALSE(editorOpen());
  EXPECT_EQ(read(output + "s.html"), page + separators + "x\r\nz\xE2\x80\xA9y");

  // Saved untouched, the page keeps every byte.
  write(output + "s.html", page);
  ed = edit(output + "s.html", EditedFileKind::Optimized);
  QTest::keyClicks(ed->field(), "x");
  ed->field()->undo();
  QTest::mouseClick(button(ed, "SaveEdit"), Qt::LeftButton);
  settle();
  EXPECT_EQ(read(output + "s.html"), page);
}

TEST_F(EditorTest, ALockedPageIsNotSavedAndTheEditsStay) {
  const std::string page = output + "Site/locked.html";
  EditCodeWindow* ed = edit(page, EditedFileKind::Optimized, "old");
  ASSERT_EQ(::chmod(page.c_str(), 0444), 0);
  QTest::keyClicks(ed->field(), "new ");
  QTest::mouseClick(button(ed, "SaveEdit"), Qt::LeftButton);
  settle();
  ASSERT_TRUE(editorOpen());
  EXPECT_EQ(t.dialogs.lastMessage(), "Could not overwrite existing file. Changes have not been saved.");
  EXPECT_NE(t.dialogs.shown().back().explanation.find("is locked"), std::string::npos);
  EXPECT_EQ(read(page), "old");
  EXPECT_EQ(ed->field()->pageText(), "new old");
  t.dialogs.answer(DialogButton::Third);
  ed->close();
}

// Nothing searches or changes a page before it has loaded: the end of
// loading would count the change as none, and Save would drop it.
TEST_F(EditorTest, APageStillLoadingIsNeitherSearchedNorChanged) {
  std::string page;
  while (page.size() < 3000000) page += "<p>line of a long page</p>\n";
  page += "<p>last</p>\n";
  write(output + "big.html", page);
  auto* part = window->part<EditorPart>();
  EditCodeWindow* ed = edit(output + "a.html", EditedFileKind::Optimized, "<p>last</p>\n");
  // The page before had a hit: its Replace would act on the new page.
  ed->FindString("last", {}, false, false);
  ASSERT_TRUE(ed->TextFound);
  ed->showFindReplace(1);
  ASSERT_TRUE(part->editFile(output + "big.html", EditedFileKind::Optimized));
  ASSERT_TRUE(ed->field()->isLoading());
  settle();
  EXPECT_FALSE(dialog(ed)) << "the find window of the page before";
  QAction* find = t.actions.action("EditFind", MenuBarKind::CodeEditor);
  QAction* findNext = t.actions.action("EditFindNext", MenuBarKind::CodeEditor);
  QAction* replace = t.actions.action("EditReplace", MenuBarKind::CodeEditor);
  t.actions.refresh();
  EXPECT_FALSE(find->isEnabled());
  EXPECT_FALSE(findNext->isEnabled());
  EXPECT_FALSE(replace->isEnabled());
  EXPECT_FALSE(button(ed, "FindButton")->isEnabled());
  find->trigger();
  QTest::keyClick(ed, Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(dialog(ed));
  // Whoever asks all the same changes nothing.
  ed->FindString("line", "LINE", false, true);
  ed->replaceAll("line", "LINE");
  QApplication::clipboard()->setText("pasted");
  ed->field()->setFocus();
  QTest::keyClick(ed->field(), Qt::Key_V, Qt::ControlModifier);
  QTest::keyClicks(ed->field(), "typed");

  ASSERT_TRUE(QTest::qWaitFor([&] { return !ed->field()->isLoading(); }, 20000));
  EXPECT_TRUE(ed->field()->pageText().toStdString() == page);  // (not printed: 3 MB)
  EXPECT_FALSE(ed->isChanged());
  // Loaded: Find works, and a Replace counts.
  t.actions.refresh();
  EXPECT_TRUE(find->isEnabled());
  EXPECT_TRUE(button(ed, "FindButton")->isEnabled());
  ed->FindString("last", "LAST", false, true);
  EXPECT_TRUE(ed->isChanged());
  t.dialogs.answer(DialogButton::Third);
  ed->close();
}

TEST_F(EditorTest, APageStillLoadingClosesWithoutAQuestion) {
  std::string page;
  while (page.size() < 3000000) page += "<p>line of a long page</p>\n";
  write(output + "big.html", page);
  for (const char* how : {"close box", "Cancel", "Save"}) {
    SCOPED_TRACE(how);
    auto* part = window->part<EditorPart>();
    ASSERT_TRUE(part->editFile(output + "big.html", EditedFileKind::Optimized));
    EditCodeWindow* ed = part->editor();
    ASSERT_TRUE(ed->field()->isLoading());
    if (std::string_view(how) == "close box") EXPECT_TRUE(ed->close());
    else QTest::mouseClick(button(ed, how == std::string_view("Cancel") ? "CancelEdit" : "SaveEdit"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(editorOpen());
  }
  EXPECT_EQ(t.dialogs.count(), 0u);
  EXPECT_EQ(read(output + "big.html"), page);
}

}  // namespace trimora::ui

namespace trimora::ui {

// What another program wrote into the page while the editor had it open is
// not written over silently: Save asks, its Return cancels and the editor
// stays open with the edits; "Save Anyway" writes. A page of two names (a
// hard link) stays one file.
TEST_F(EditorTest, APageChangedElsewhereIsAskedAboutAndAHardLinkStaysOneFile) {
  for (const DialogButton answer : {DialogButton::Cancel, DialogButton::Action}) {
    SCOPED_TRACE(answer == DialogButton::Cancel ? "cancelled" : "saved anyway");
    const std::string page = web + "changed.html";
    EditCodeWindow* ed = edit(page, EditedFileKind::Original, "<p>one</p>\n");
    QTest::keyClicks(ed->field(), "x");
    write(page, "<p>one</p>\n<p>added elsewhere</p>\n");
    const std::size_t before = t.dialogs.count();
    t.dialogs.answer(DialogButton::Action);  // "Continue" past the backup question
    t.dialogs.answer(answer);
    QTest::mouseClick(button(ed, "SaveEdit"), Qt::LeftButton);
    settle();
    ASSERT_EQ(t.dialogs.count() - before, 2u);
    EXPECT_EQ(t.dialogs.lastMessage(),
              "The file \"changed.html\" was changed by another program since it was opened.");
    EXPECT_EQ(read(page), answer == DialogButton::Cancel ? "<p>one</p>\n<p>added elsewhere</p>\n"
                                                         : "x<p>one</p>\n");
    EXPECT_EQ(editorOpen(), answer == DialogButton::Cancel);
    if (editorOpen()) {
      EXPECT_EQ(ed->field()->pageText(), "x<p>one</p>\n");
      t.dialogs.answer(DialogButton::Third);
      ed->close();
      settle();
    }
  }
  const std::string page = output + "linked.html", other = output + "other-name.html";
  write(page, "<p>one</p>\n");
  ASSERT_EQ(::link(page.c_str(), other.c_str()), 0);
  EditCodeWindow* ed = edit(page, EditedFileKind::Optimized);
  QTest::keyClicks(ed->field(), "x");
  QTest::mouseClick(button(ed, "SaveEdit"), Qt::LeftButton);
  settle();
  EXPECT_FALSE(editorOpen());
  EXPECT_EQ(read(page), "x<p>one</p>\n");
  EXPECT_EQ(read(other), "x<p>one</p>\n") << "the other name kept the old text";
}

}  // namespace trimora::ui
