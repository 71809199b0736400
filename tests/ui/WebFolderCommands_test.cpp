// The main window's web-folder commands on real widgets: the smart-handling
// mode text, drops, relocating the output folder, the remove, label and
// order windows and the web-folder menu's context menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QDropEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "settings/WebFolderRecords.h"
#include "support/TestHttpServer.h"
#include "ui/TestServices.h"
#include "ui/app/ElidedLabel.h"
#include "ui/guidance/UpdateChecker.h"
#include "ui/editor/CodeEditField.h"
#include "ui/editor/EditCodeWindow.h"
#include "ui/main/DropPart.h"
#include "ui/main/EditorPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PngAdvicePart.h"
#include "ui/main/SmartHandlingPart.h"
#include "ui/main/UpdatePart.h"
#include "ui/main/WebFolderMenuAccess.h"
#include "ui/main/WebFolderSheets.h"
#include "ui/main/WebFolderWindowsPart.h"

namespace trimora::ui {
namespace {

// Web folders A, B and C, each with its duplicate and its two records.
class WebFolderCommandsTest : public ::testing::Test {
 protected:
  // Builds the disk state before the window exists, since MainWindow is constructed from services
  // whose state already holds the records and paths. The menu rows come last because setRows needs
  // an open window.
  void SetUp() override {
    ASSERT_TRUE(temp.ok());
    root = temp.path();
    output = root + "Rerozovar Output/";
    for (const char* name : {"A", "B", "C"}) {
      const std::string web = root + "sites/" + name + "/";
      // Only index.html gets a counterpart in the output folder. part/p.html has none, so a
      // synchronize or refresh of a fresh web folder has a page to add, and several tests below
      // count on that.
      for (const std::string& f : {web + "index.html", web + "part/p.html", output + name + "/index.html"}) {
        platform::makeDirectories(platform::parentPath(f));
        ASSERT_TRUE(platform::writeFileAtomic(f, "<p>x</p>"));
      }
      // Both record lists hold one entry for A, B and C, each closed by kRecordEnd. The remove
      // test relies on this when it looks for one name in both lists.
      t.state.prefStr += WebFolderSettingsRecord::defaults(name).format() + kRecordEnd;
      t.state.pref3Str += WebFolderOptionsRecord::defaults(name).format() + kRecordEnd;
    }
    t.state.RerozovarOutputPath = output;
    t.state.LogPath = root + "Trimora Logs/";
    platform::makeDirectories(t.state.LogPath);
    window = std::make_unique<MainWindow>(t.services);
    window->open();
    setRows({"A", "B", "C"});
  }
  std::string web(const char* name) const { return root + "sites/" + name + "/"; }
  // Replaces the whole menu, selects its first row and hands it to the window, so the first name
  // given becomes the current web folder. A test can call it again to shrink the menu, as with
  // {"A"}.
  void setRows(const std::vector<const char*>& names) {
    webfolders::WebFolderMenu menu;
    for (const char* n : names) menu.add(web(n));
    menu.select(0);
    applyWebFolderMenu(*window, menu);
  }
  QStringList rows() const {
    QStringList out;
    for (int i = 0; i < c().CurrentWebFolderMenu->count(); ++i) out << c().CurrentWebFolderMenu->itemText(i);
    return out;
  }
  // Builds the exact text of a menu row: label, separator, path. For example row("Shop Two", "A")
  // gives "Shop Two   |   " followed by the path of sites/A/, which is how a renamed row is told
  // from a moved one.
  QString row(const char* label, const char* name) const {
    return QString::fromStdString(std::string(label) + "   |   " + web(name));
  }
  const MainWindowControls& c() const { return window->controls(); }
  // Dereferences what the window returns without a check, so it may only be asked for a part the
  // window has.
  template <typename Part>
  Part& part() const {
    return *window->part<Part>();
  }
  // Gives null when no window is open or when the open one is of another type. Tests therefore
  // assert the result before using it, which also proves that the command opened the right window.
  template <typename Sheet>
  Sheet* sheet() const {
    return qobject_cast<Sheet*>(part<WebFolderWindowsPart>().openWindow());
  }

  // Members are destroyed in reverse order: the window goes first, while the services it was built
  // on and the temporary folder still exist. Keep the window declared last.
  TestServices t;
  platform::TempFolder temp;
  std::string root, output;
  std::unique_ptr<MainWindow> window;
};

// The text starts at Date + Time, so the four clicks expect Today, Since, File Size and then Date
// + Time again, the last one proving that the cycle wraps round.
TEST_F(WebFolderCommandsTest, ClicksOnTheModeTextCycleTheFourModes) {
  // The date is in place before the cycle reaches the Since mode. The text of that step is
  // compared only as far as "Since ".
  t.settings.set("RealDateField", std::string("12/9/08"));
  window->DisableControls();  // as after a job: the enabling leaves the Since button off
  window->EnableControls();
  c().SmartHandlingOn->setChecked(true);
  ASSERT_TRUE(c().SmartModeDisplay->isEnabled());
  EXPECT_EQ(c().SmartModeDisplay->text(), "Date + Time");

  struct Step {
    const char* display;
    const char* radio;
    bool since;
  };
  for (const Step& step : {Step{"Today", "DateToday", false}, Step{"Since ", "DateDefined", true},
                           Step{"File Size", "FileSize", false}, Step{"Date + Time", "DateTime", false}}) {
    SCOPED_TRACE(step.radio);
    QTest::mouseClick(c().SmartModeDisplay, Qt::LeftButton);
    EXPECT_TRUE(c().SmartModeDisplay->text().startsWith(step.display));
    int on = 0;
    // Adds up the four radio settings as 0 or 1. A sum of 1 shows that choosing a mode also
    // cleared the one before it, which checking the new radio alone would miss.
    for (const char* radio : {"DateTime", "DateToday", "DateDefined", "FileSize"}) on += t.settings.getBool(radio);
    EXPECT_EQ(on, 1);
    EXPECT_TRUE(t.settings.getBool(step.radio));
    // isHidden() reports the button's own hidden flag and does not depend on the window being on
    // screen, as isVisible() would. The button has to be both unhidden and enabled in the Since
    // step, and fail at least one of these in the other three.
    EXPECT_EQ(!c().SinceButton->isHidden() && c().SinceButton->isEnabled(), step.since);
    EXPECT_TRUE(c().Hints->text().startsWith("You have chosen to only handle modified files."));
  }

  // With the box unchecked the text is grey, disabled, and a click changes nothing.
  c().SmartHandlingOn->setChecked(false);
  EXPECT_FALSE(c().SmartModeDisplay->isEnabled());
  // The cycle ended at DateTime, so a click that still worked would move on to DateToday and the
  // next check would fail.
  QTest::mouseClick(c().SmartModeDisplay, Qt::LeftButton);
  EXPECT_TRUE(t.settings.getBool("DateTime"));
  EXPECT_TRUE(c().SinceButton->isHidden());
}

TEST_F(WebFolderCommandsTest, RemoveKeepsTheDuplicateWhenAskedAndWorksWhenTheDiskIsGone) {
  platform::removeTree(web("B"));  // B's disk is gone: its row is still removed
  window->services().actions.action("ConfigureRemoveWebFolder")->trigger();
  auto* remove = sheet<RemoveWFWindow>();
  ASSERT_TRUE(remove);
  EXPECT_EQ(remove->WFList->count(), 3);
  EXPECT_EQ(remove->WFList->itemText(1), "B");
  remove->WFList->setCurrentIndex(1);
  // Unchecking the box takes the path without a job: the row and the records go at once, and the
  // duplicate stays on disk.
  remove->DeleteDup->setChecked(false);
  QTest::mouseClick(remove->OKRemoveWF, Qt::LeftButton);

  EXPECT_EQ(rows(), QStringList({row("A", "A"), row("C", "C")}));
  // B stood after the current row, so A keeps index 0 and stays the current web folder.
  EXPECT_EQ(c().CurrentWebFolderMenu->currentIndex(), 0);
  EXPECT_EQ(t.state.thisWebFolderPath, web("A"));
  // The two lists use different field separators. Searching for the name together with its list's
  // own separator finds B as a record's name field and not a stray letter B elsewhere in the text.
  for (const std::string* list : {&t.state.prefStr, &t.state.pref3Str}) {
    EXPECT_EQ(list->find(std::string("B") + (list == &t.state.prefStr ? kSettingsFieldSep : kOptionsFieldSep)),
              std::string::npos);
    EXPECT_NE(list->find('C'), std::string::npos);
  }
  EXPECT_TRUE(t.jobs.started.empty());
  EXPECT_TRUE(platform::isRegularFile(output + "B/index.html"));

  // With the box checked the duplicate goes, by the job's one-name guard.
  window->services().actions.action("ConfigureRemoveWebFolder")->trigger();
  // The second trigger opens a window of its own accord, so the pointer is fetched again instead
  // of reusing the one from the sheet that the first OK ended.
  remove = sheet<RemoveWFWindow>();
  ASSERT_TRUE(remove);
  // B's row is gone, so the list is now A, C and index 1 means C. The delete box is left as the
  // sheet opens it, which has to be checked for the job below to start.
  remove->WFList->setCurrentIndex(1);  // C
  QTest::mouseClick(remove->OKRemoveWF, Qt::LeftButton);
  // The test's job runner records a job here but does its work at runNext(). Everything checked
  // between the two sees the window as it is while a job is pending.
  ASSERT_EQ(t.jobs.started, std::vector<std::string>{"duplicate"});
  EXPECT_TRUE(t.state.RemoveOldWebFolder);
  // The sheet's end leaves the job its locked window: nothing that starts
  // or changes work comes back before the job has ended.
  for (QWidget* control : {static_cast<QWidget*>(c().FunctionButton), static_cast<QWidget*>(c().Hints),
                           static_cast<QWidget*>(c().CurrentWebFolderMenu),
                           static_cast<QWidget*>(c().SelectButton), static_cast<QWidget*>(c().PrefButton)})
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  t.jobs.runNext();
  EXPECT_TRUE(c().FunctionButton->isEnabled());
  EXPECT_TRUE(c().Hints->isEnabled());
  EXPECT_FALSE(platform::exists(output + "C"));
  // A's duplicate lies beside C's in the same output folder, so this shows that the deletion kept
  // to the one name.
  EXPECT_TRUE(platform::isRegularFile(output + "A/index.html"));
  // The flag is set while the removal job is pending and has to be cleared by its end, or a later
  // duplicate job would start with it still set.
  EXPECT_FALSE(t.state.RemoveOldWebFolder);
}

// Three names are tried in one sheet: one with brackets, one that another row has and a good one.
// A refusal leaves the sheet open with its field emptied, so the same pointer serves for the next
// try.
TEST_F(WebFolderCommandsTest, CustomLabelRefusesCharactersAndRenamesOnlyTheLabel) {
  window->services().actions.action("ConfigureApplyCustomLabeltoCurrentWebFolder")->trigger();
  auto* label = sheet<CustomizeWFNWindow>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->StaticText1->text(),
            "Apply a custom label to your current web folder \"A\" by typing a display name. The "
            "path will not be changed.");
  EXPECT_FALSE(label->OKRenameWFN->isEnabled());

  // The brackets are accepted while typing and OK becomes enabled. The characters are judged only
  // when OK is clicked.
  QTest::keyClicks(label->CustomizedName, "My Site (new)");
  EXPECT_TRUE(label->OKRenameWFN->isEnabled());
  QTest::mouseClick(label->OKRenameWFN, Qt::LeftButton);
  EXPECT_EQ(t.dialogs.lastMessage(),
            "The display name may only contain alphanumeric characters, spaces, periods, "
            "underscores and hyphens.");
  EXPECT_EQ(t.dialogs.shown().back().explanation, "Currently the name is \"My Site (new)\".");
  EXPECT_TRUE(label->CustomizedName->text().isEmpty());
  // Clearing the field turns OK off again, the same state as when the sheet opened, so an empty
  // name cannot be submitted by a second click.
  EXPECT_FALSE(label->OKRenameWFN->isEnabled());
  EXPECT_EQ(rows().at(0), row("A", "A"));

  QTest::keyClicks(label->CustomizedName, "C");  // another row's label
  QTest::mouseClick(label->OKRenameWFN, Qt::LeftButton);
  EXPECT_EQ(t.dialogs.lastMessage(), "The name \"C\" exists already.");
  EXPECT_TRUE(label->CustomizedName->text().isEmpty());

  QTest::keyClicks(label->CustomizedName, "Shop Two");
  QTest::mouseClick(label->OKRenameWFN, Qt::LeftButton);
  EXPECT_EQ(rows(), QStringList({row("Shop Two", "A"), row("B", "B"), row("C", "C")}));
  // The label is display text only. The path and WebFolderName still say A after the row reads
  // "Shop Two", so whatever is looked up by them is unaffected by the rename.
  EXPECT_EQ(t.state.thisWebFolderPath, web("A"));
  EXPECT_EQ(t.state.WebFolderName, "A");
}

TEST_F(WebFolderCommandsTest, TheOrderWindowPutsTheRowsInThePickedOrder) {
  // The log is stored under C's path. C's row moves from index 2 to index 0 below, and finding the
  // log again at the end shows that it is not tied to the row's position.
  window->state().currentLogs.set(web("C"), 0, "C's log");
  window->services().actions.action("ConfigureMoveWebFoldersinWebFolderMenu")->trigger();
  auto* move = sheet<MoveWFWindow>();
  ASSERT_TRUE(move);
  // Picks by text instead of by index, because a picked row leaves the list and the ones after it
  // move up.
  auto pick = [&](const QString& text) { move->WFList->setCurrentIndex(move->WFList->findText(text)); };
  pick(row("C", "C"));
  pick(row("A", "A"));
  EXPECT_TRUE(move->ResetButton->isEnabled());
  // OK waits until all the rows are placed. After two picks of three B is still open, so only
  // Reset is available.
  EXPECT_FALSE(move->OKMoveWF->isEnabled());
  // The selection falls back to the prompt at index 0 after a pick, so the next choice is a change
  // of index again.
  EXPECT_EQ(move->WFList->currentIndex(), 0);
  EXPECT_EQ(move->WFList->count(), 3);  // the prompt, the line and B
  EXPECT_EQ(move->ListField->toPlainText(), row("C", "C") + "\n" + row("A", "A") + "\n");
  pick(row("B", "B"));
  ASSERT_TRUE(move->OKMoveWF->isEnabled());
  QTest::mouseClick(move->OKMoveWF, Qt::LeftButton);

  EXPECT_EQ(rows(), QStringList({row("C", "C"), row("A", "A"), row("B", "B")}));
  // A was current before. The first row of the new order becomes the current web folder, so the
  // state has to move to C together with the menu.
  EXPECT_EQ(t.state.thisWebFolderPath, web("C"));
  EXPECT_EQ(window->state().currentLogs.get(web("C"), 0), "C's log");
}

// With three rows the menu offers all its commands. With one row, removing, moving and sorting
// have to disappear, and no doubled or trailing separator may be left behind.
TEST_F(WebFolderCommandsTest, TheContextMenuIsBuiltFromTheRowsAtEachClick) {
  // Rebuilds the menu before reading it, so each call shows what a click at that moment would
  // offer. Separators are written as "-" so that their places are compared too.
  auto captions = [&] {
    part<WebFolderWindowsPart>().buildContextMenu();
    QStringList out;
    for (QAction* a : c().ContextualMenu2->actions()) out << (a->isSeparator() ? "-" : a->text());
    return out;
  };
  EXPECT_EQ(captions(), QStringList({"Add Web Folder...", "Remove Web Folder...", "-",
                                     "Apply Custom Label to Current Web Folder...", "Move Web Folders...",
                                     "Sort Web Folders Alphabetically"}));
  setRows({"A"});
  EXPECT_EQ(captions(), QStringList({"Add Web Folder...", "-", "Apply Custom Label to Current Web Folder..."}));

  // Its label item opens the label window.
  c().ContextualMenu2->actions().at(2)->trigger();
  // In the one-row menu Add is action 0 and the separator action 1, which makes action 2 the label
  // command. sheet() returns null if any other window had opened.
  EXPECT_TRUE(sheet<CustomizeWFNWindow>());
}

TEST_F(WebFolderCommandsTest, DropsAreJudgedCollectedOffTheUiThreadAndWaitForARunningJob) {
  DropPart& drops = part<DropPart>();
  // A folder of another web folder: Folder scope, that web folder current,
  // its files gathered by a job of their own.
  drops.Hints_DropObject({web("B") + "part"});
  EXPECT_TRUE(c().SelectAFolder->isChecked());
  // A was current, so this shows that the drop itself changes the current web folder, and does so
  // before its collection job has run.
  EXPECT_EQ(t.state.thisWebFolderPath, web("B"));
  EXPECT_TRUE(t.state.draggingItems);
  ASSERT_EQ(t.jobs.started, std::vector<std::string>{"collect dropped items"});

  // A drop while that job runs waits for its end.
  platform::makeDirectories(root + "elsewhere");
  drops.Hints_DropObject({root + "elsewhere"});
  // The second drop must neither start a job nor be lost. It is kept back until the collection and
  // the run that follows it are both over.
  EXPECT_EQ(t.jobs.started.size(), 1u);
  t.jobs.runNext();
  EXPECT_EQ(t.state.droppedItems, std::vector<std::string>{web("B") + "part/p.html"});
  EXPECT_TRUE(t.state.FilesDropped);
  // The end of the collection starts the run, so one runNext() leaves two entries. The list of
  // started jobs keeps finished ones as well.
  ASSERT_EQ(t.jobs.started, (std::vector<std::string>{"collect dropped items", "processing run"}));

  // The run handles the list; the waiting drop, a folder outside every
  // web folder, is refused once it has ended.
  t.jobs.runNext();
  EXPECT_TRUE(platform::isRegularFile(output + "B/part/p.html"));
  // The waiting drop is taken up from the event loop after the run has ended, so its message
  // appears only once pending events are handled.
  QCoreApplication::processEvents();
  // rfind(text, 0) == 0 tests for a beginning: the search may match at position 0 only. The rest
  // of the message is left open.
  EXPECT_EQ(t.dialogs.lastMessage().rfind("You can only drag a web folder or subfolders that belong to any", 0), 0u);
  EXPECT_EQ(t.jobs.started.size(), 2u);
}

TEST_F(WebFolderCommandsTest, AStoppedCollectionHandsOverWhatItHasCollected) {
  // A folder and a file: Stop while the folder's files are gathered ends
  // the gathering, and the run takes what there is.
  part<DropPart>().Hints_DropObject({web("A") + "part", web("A") + "index.html"});
  ASSERT_EQ(t.jobs.started, std::vector<std::string>{"collect dropped items"});
  ASSERT_TRUE(c().StopProcessButton->isEnabled());
  // Stop is clicked while the job is still pending, so the request is already there when the
  // gathering begins. The folder's p.html is not collected, while index.html, given as a file,
  // stays in the list.
  QTest::mouseClick(c().StopProcessButton, Qt::LeftButton);
  t.jobs.runNext();
  EXPECT_EQ(t.jobs.started, (std::vector<std::string>{"collect dropped items", "processing run"}));
  EXPECT_EQ(t.state.droppedItems, std::vector<std::string>{web("A") + "index.html"});
  // A stopped collection still counts as a finished drop. The flag tells the run to work from
  // droppedItems.
  EXPECT_TRUE(t.state.FilesDropped);
}

// Items given on the command line or to a second start: files are run as
// they are; a folder among them has its files gathered, as a drop on the
// window does, whatever the drop spot shows.
TEST_F(WebFolderCommandsTest, OpenedItemsWithAFolderHaveItsFilesGathered) {
  DropPart& drops = part<DropPart>();
  drops.IconDroppedFiles({web("A") + "index.html"});
  // A plain file needs no gathering, so the run starts directly and no collection job comes before
  // it.
  EXPECT_EQ(t.jobs.started, std::vector<std::string>{"processing run"});
  EXPECT_EQ(t.state.droppedItems, std::vector<std::string>{web("A") + "index.html"});
  // Ends the run first. While a job is at work, further items would have to wait instead of
  // starting the collection expected below.
  t.jobs.finishNext();

  // Disables the drop spot to show that items opened this way do not depend on its state.
  c().Hints->setEnabled(false);  // a row of the log is selected
  drops.IconDroppedFiles({web("A") + "part", web("A") + "index.html"});
  ASSERT_EQ(t.jobs.started, (std::vector<std::string>{"processing run", "collect dropped items"}));
  t.jobs.runNext();
  EXPECT_EQ(t.jobs.started.back(), "processing run");
  // The folder's files take the folder's place in the list, so p.html comes before index.html, the
  // order in which the items were given.
  EXPECT_EQ(t.state.droppedItems,
            (std::vector<std::string>{web("A") + "part/p.html", web("A") + "index.html"}));
  EXPECT_TRUE(t.state.FilesDropped);
}

TEST_F(WebFolderCommandsTest, TheWindowTakesLocalFilesDroppedOnItInTheirOrder) {
  QMimeData data;
  // A web address sits between two local files. It has to be skipped without spoiling the drop or
  // changing the order of the files around it.
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(web("A") + "index.html")),
                QUrl("https://example.com/page.html"),
                QUrl::fromLocalFile(QString::fromStdString(web("A") + "part/p.html"))});
  // The events are built by hand and sent straight to the window. They hold only a pointer to the
  // mime data, so the data must outlive them.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.get(), &drop);
  // Handles the events that the drop left in the queue before the list of jobs is looked at.
  QCoreApplication::processEvents();
  ASSERT_EQ(t.jobs.started, std::vector<std::string>{"collect dropped items"});
  t.jobs.runNext();
  EXPECT_TRUE(c().SelectAFile->isChecked());
  EXPECT_EQ(t.state.droppedItems,
            (std::vector<std::string>{web("A") + "index.html", web("A") + "part/p.html"}));
  t.jobs.finishNext();  // the run

  // Mime data with text but no URLs has to be refused at the drag's entry, so that the window does
  // not offer itself as a target.
  QMimeData text;
  text.setText("not a file");
  QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.get(), &refused);
  EXPECT_FALSE(refused.isAccepted());
}

TEST_F(WebFolderCommandsTest, RelocationMovesTheFolderAndTakesItsPathOnlyWhenMoved) {
  const std::string target = root + "holder/";
  platform::makeDirectories(target);
  // Answers are queued before the command is triggered, because the command asks for them while
  // trigger() is still running. The first choice lies inside web folder A and is refused, so
  // nothing has moved yet.
  t.files.answer({web("A") + "part/"});
  window->services().actions.action("ConfigureChangeLocationofRerozovarOutputFolder")->trigger();
  EXPECT_EQ(t.dialogs.lastMessage(), "You may not put the Rerozovar Output folder in a subfolder of your web folder.");
  EXPECT_EQ(t.state.RerozovarOutputPath, output);

  // A page of the duplicate open in the editor moves with it.
  EditorPart* editor = &part<EditorPart>();
  ASSERT_TRUE(editor && editor->editFile(output + "A/index.html", editor::EditedFileKind::Duplicate));
  EditCodeWindow* ed = editor->editor();
  // The page is loaded in the background. The move and the later edit need its text to be in the
  // field first.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ed->field()->isLoading(); }));

  t.files.answer({target});
  t.dialogs.answer(DialogButton::Action);  // "OK" to the new path
  window->services().actions.action("ConfigureChangeLocationofRerozovarOutputFolder")->trigger();
  EXPECT_EQ(t.files.requests.back().prompt, "Choose a folder to hold the Rerozovar Output folder:");
  // The user picks the folder that will hold the output folder, not its new path. The folder keeps
  // its own name, so choosing holder/ gives holder/Rerozovar Output/.
  EXPECT_EQ(t.state.RerozovarOutputPath, target + "Rerozovar Output/");
  EXPECT_TRUE(platform::isRegularFile(target + "Rerozovar Output/A/index.html"));
  EXPECT_EQ(c().OutputPathString->text().toStdString(), target + "Rerozovar Output/");
  // The move is done: Escape and the close box take the new path as OK does.
  EXPECT_EQ(t.dialogs.shown().back().message, "The new path of the Rerozovar Output folder is:");
  EXPECT_EQ(t.dialogs.shown().back().escapeButton, DialogButton::Action);

  // The open editor has to follow the move. If it kept the old path, the save below would write to
  // the place the folder has left.
  EXPECT_EQ(ed->file(), target + "Rerozovar Output/A/index.html");
  // Selecting all before inserting replaces the whole text and leaves the page changed, so
  // SaveChanges has something to write and a question to ask.
  ed->field()->selectAll();
  ed->field()->insertPlainText("<p>edited</p>");
  t.dialogs.answer(DialogButton::Third);  // "Duplicate File"
  ASSERT_EQ(ed->SaveChanges(), editor::SaveOutcome::Saved);
  std::string saved;
  ASSERT_TRUE(platform::readFile(target + "Rerozovar Output/A/index.html", saved));
  EXPECT_NE(saved.find("edited"), std::string::npos);
  EXPECT_FALSE(platform::exists(output)) << "nothing written at the old place";
}

// Starts from a case where the advice is due, then spoils one condition at a time and restores
// smart handling and compression before the next, so each refusal has a single cause.
TEST_F(WebFolderCommandsTest, ThePngAdviceIsDueOnlyOnceAndOnlyForItsKindOfRun) {
  PngAdvicePart& advice = part<PngAdvicePart>();
  RunEndReport report;
  report.offerPngAdvice = true;
  report.hasPNGs = true;
  EXPECT_TRUE(advice.adviceDue(report));
  c().SmartHandlingOn->setChecked(true);
  EXPECT_FALSE(advice.adviceDue(report));
  c().SmartHandlingOn->setChecked(false);
  t.settings.setRadio("CompressLow");
  EXPECT_FALSE(advice.adviceDue(report));
  t.settings.setRadio("CompressHigh");
  t.state.AppPrefs.writeItemString("Starting Up", "LevelMessage", "FALSE");
  EXPECT_FALSE(advice.adviceDue(report));
  // Only the stored word FALSE was shown to turn the advice off. Another value, here "no", leaves
  // it due.
  t.state.AppPrefs.writeItemString("Starting Up", "LevelMessage", "no");
  EXPECT_TRUE(advice.adviceDue(report));
}

TEST_F(WebFolderCommandsTest, SynchronizeChecksTheWebFolderAndWritesItsEventLog) {
  // A lost web folder: explained, its row dropped, no job.
  platform::removeTree(web("A"));
  window->services().actions.action("ExtraSynchronizeDuplicateWebFolder")->trigger();
  EXPECT_TRUE(t.jobs.started.empty());
  // Dropping A's row moves B up to index 0 and makes it current, so the second half of the test
  // works with B.
  EXPECT_EQ(rows(), QStringList({row("B", "B"), row("C", "C")}));
  EXPECT_EQ(t.state.thisWebFolderPath, web("B"));

  // A page's code in the field makes way for the event log.
  window->setCodeFieldText("<p>code</p>", CodeFieldKind::PageCode);
  platform::writeFileAtomic(web("B") + "new.html", "<p>new</p>");
  // Cancel declines the optimizing run that is offered for the new page. The synchronize itself
  // still copies the page to the duplicate, as checked after the job.
  t.dialogs.answer(DialogButton::Cancel);  // not optimized now
  window->services().actions.action("ExtraSynchronizeDuplicateWebFolder")->trigger();
  ASSERT_EQ(t.jobs.started, std::vector<std::string>{"duplicate"});
  // The flag already marks the field as holding an event log when the job is still pending, before
  // the job's first line is written.
  EXPECT_TRUE(window->state().isUpdateLog);
  t.jobs.runNext();
  EXPECT_TRUE(platform::isRegularFile(output + "B/new.html"));
  const QString log = c().CodeField->toPlainText();
  EXPECT_FALSE(log.contains("<p>code</p>"));
  EXPECT_TRUE(log.contains("SYNCHRONIZE")) << log.toStdString();
}

}  // namespace
}  // namespace trimora::ui

namespace trimora::ui {
namespace {

TEST_F(WebFolderCommandsTest, TheEventLogIsTheCurrentLogUntilSomethingElseTakesItsPlace) {
  // A run's current log of web folder A, then a synchronize.
  window->state().currentLogs.set(web("A"), 0, "\nA/index.html\t  12\t 5");
  // The new page is part/p.html, which SetUp gives no duplicate. The log is expected to name it
  // further down.
  t.dialogs.answer(DialogButton::Cancel);  // the new page is not optimized now
  window->services().actions.action("ExtraSynchronizeDuplicateWebFolder")->trigger();
  t.jobs.runNext();
  QAction* save = window->services().actions.action("FileSaveCurrentLog");
  // The enabling of the commands follows the state only when it is refreshed, so the change is
  // announced before the Save command is looked at.
  window->stateChanged();
  ASSERT_TRUE(save->isEnabled());
  t.files.answer({root + "saved.txt"});
  save->trigger();
  std::string saved;
  ASSERT_TRUE(platform::readFile(root + "saved.txt", saved));
  // Compares the heading as a beginning only, since what follows the two spaces differs from run
  // to run. A match also shows that the event log was saved and not the stored log of the earlier
  // run.
  EXPECT_EQ(saved.rfind("SYNCHRONIZE -A- DUPLICATE WEB FOLDER LOG  ", 0), 0u) << saved;
  EXPECT_NE(saved.find("File to be optimized yet - sites/A/part/p.html"), std::string::npos);

  // The Hide button puts the stored log back.
  ASSERT_EQ(c().HideButton->text(), "Hi&de Sync Log");
  QTest::mouseClick(c().HideButton, Qt::LeftButton);
  EXPECT_EQ(window->currentLog(), "\nA/index.html\t  12\t 5");

  // So does another function, whose own log is empty: nothing to save.
  t.dialogs.answer(DialogButton::Cancel);
  window->services().actions.action("ExtraSynchronizeDuplicateWebFolder")->trigger();
  t.jobs.runNext();
  EXPECT_NE(window->currentLog().find("SYNCHRONIZE"), std::string::npos);
  // The earlier log was stored for web folder A under index 0. Function 1 has none there, so the
  // current log becomes empty, neither the event log nor the log of function 0.
  c().FunctionButton->setCurrentIndex(1);
  window->stateChanged();
  EXPECT_EQ(window->currentLog(), "");
  EXPECT_FALSE(save->isEnabled());
}

// Every command that takes the code field out of view while it shows the
// synchronize's event log puts the log aside: Show Refresh/Sync Log
// brings back the same text.
TEST_F(WebFolderCommandsTest, ShowRefreshSyncLogBringsTheLogBackAfterEveryCommand) {
  // This folder exists on disk but has no menu row, so that the Add command below has something to
  // add.
  platform::makeDirectories(root + "sites/Osprey");
  platform::writeFileAtomic(root + "sites/Osprey/index.html", "<p>x</p>");
  t.settings.set("UpdateServer", "http://" + testing::TestHttpServer::closedHost());
  t.dialogs.answer(DialogButton::Cancel);  // the new page is not optimized now
  window->services().actions.action("ExtraSynchronizeDuplicateWebFolder")->trigger();
  t.jobs.runNext();
  // Kept as the reference text. After each command in the table the field has to show exactly this
  // again.
  const QString log = c().CodeField->toPlainText();
  ASSERT_TRUE(log.contains("SYNCHRONIZE"));
  auto trigger = [&](const char* item) { window->services().actions.action(item)->trigger(); };

  struct Command {
    const char* what;
    std::function<void()> run;
  };
  // The commands run one after another in the same window and their effects stay: from the second
  // on, for instance, another web folder has been chosen. The order is therefore part of the test.
  const Command commands[] = {
      {"History Log", [&] { QTest::mouseClick(c().HistoryLogButton, Qt::LeftButton); }},
      {"another web folder", [&] { c().CurrentWebFolderMenu->setCurrentIndex(1); }},
      {"Add Web Folder",
       [&] {
         t.files.answer({root + "sites/Osprey/"});
         trigger("ConfigureAddWebFolder");
         // ASSERT inside a lambda leaves only the lambda. The loop goes on, and its own checks
         // then report what the failed command left behind.
         ASSERT_TRUE(t.jobs.busy()) << t.dialogs.lastMessage();
         t.jobs.runNext();
       }},
      {"Relocate, cancelled",
       [&] {
         // An empty answer stands for a cancelled folder choice. The log is put aside even though
         // the command changes nothing.
         t.files.answer({});
         trigger("ConfigureChangeLocationofRerozovarOutputFolder");
       }},
      {"a drop",
       [&] {
         part<DropPart>().Hints_DropObject({web("A") + "index.html"});
         while (t.jobs.busy()) t.jobs.runNext();  // the collection, then the run
       }},
      {"Check for Update",
       [&] {
         trigger("AppleCheckforUpdate");
         // The check runs on the event loop, so the test waits up to three seconds for it to end.
         // The server set above is a closed one, so no update is found and no real server is
         // asked.
         ASSERT_TRUE(QTest::qWaitFor([&] { return !part<UpdatePart>().checker().isChecking(); }, 3000));
       }},
      {"another function", [&] { c().FunctionButton->setCurrentIndex(1); }},
      {"Hide Sync Log", [&] { QTest::mouseClick(c().HideButton, Qt::LeftButton); }},
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.what);
    // The field has to be in view beforehand, or the check that the command hid it would pass
    // without the command doing anything. The previous round's Show command brings it back.
    ASSERT_TRUE(c().CodeField->isVisibleTo(window.get()));
    command.run();
    // isVisibleTo() tells whether the field would show if the window did, so the check works
    // without the window being on screen.
    EXPECT_FALSE(c().CodeField->isVisibleTo(window.get()));
    window->stateChanged();
    ASSERT_TRUE(window->services().actions.action("ExtraShowUpdateSyncLog")->isEnabled());
    trigger("ExtraShowUpdateSyncLog");
    EXPECT_EQ(c().CodeField->toPlainText(), log);
    EXPECT_EQ(c().HideButton->text(), "Hi&de Sync Log");
  }
}

// A page's code in the field, even one with no sign of markup (a script
// of one line): the log the job saves is the one the field shows, without
// the code; an earlier event log is gone on from.
TEST_F(WebFolderCommandsTest, SaveCurrentLogSavesTheLogTheFieldShows) {
  QAction* save = window->services().actions.action("FileSaveCurrentLog");
  // Runs one synchronize, saves the log through the menu command and returns the file's text. It
  // uses EXPECT because ASSERT returns without a value and cannot stand in a lambda that returns a
  // string.
  const auto synchronizeAndSave = [&](const std::string& as) {
    t.dialogs.answer(DialogButton::Cancel);  // not optimized now
    window->services().actions.action("ExtraSynchronizeDuplicateWebFolder")->trigger();
    t.jobs.runNext();
    window->stateChanged();
    EXPECT_TRUE(save->isEnabled());
    t.files.answer({root + as});
    save->trigger();
    std::string saved;
    EXPECT_TRUE(platform::readFile(root + as, saved));
    return saved;
  };
  // The text looks like neither markup nor a log, so it can only be recognised as page code by the
  // kind it is set with.
  window->setCodeFieldText("var count = 1;", CodeFieldKind::PageCode);
  c().LogList->hide();
  c().CodeField->show();
  const std::string first = synchronizeAndSave("first.txt");
  EXPECT_EQ(first.rfind("SYNCHRONIZE", 0), 0u) << first;
  EXPECT_EQ(first.find("var count"), std::string::npos) << first;
  // The file and the field are compared as whole texts, so a saved log that lacked a line or
  // carried an extra one would be noticed.
  EXPECT_EQ(QString::fromStdString(first), c().CodeField->toPlainText());

  const std::string second = synchronizeAndSave("second.txt");
  // Now the field holds an event log instead of code, so the second job adds to it. The second
  // file has to begin with the entire first one.
  EXPECT_EQ(second.rfind(first, 0), 0u) << "the new log follows the earlier one";
  EXPECT_EQ(QString::fromStdString(second), c().CodeField->toPlainText());
}

TEST_F(WebFolderCommandsTest, TheFollowUpRunShowsItsRowsWithTheFunctionAlreadyChosen) {
  // The function is already at index 0. QComboBox signals a change of index only when the index
  // differs, so choosing it again would be silent, and the follow-up run has to bring its list
  // into view by other means.
  ASSERT_EQ(c().FunctionButton->currentIndex(), 0);
  platform::writeFileAtomic(web("A") + "new.html", "<p>new</p>");
  t.dialogs.answer(DialogButton::Action);  // "Optimize"
  window->services().actions.action("ExtraSynchronizeDuplicateWebFolder")->trigger();
  t.jobs.runNext();
  // The follow-up run is started by the end of the duplicate job. It is still pending here, so the
  // two checks below show that the list replaces the event log before the run does its work.
  ASSERT_EQ(t.jobs.started, (std::vector<std::string>{"duplicate", "processing run"}));
  EXPECT_FALSE(c().CodeField->isVisibleTo(window.get())) << "the event log makes way";
  EXPECT_TRUE(c().LogList->isVisibleTo(window.get()));
  t.jobs.runNext();
  QStringList files;
  for (int r = 0; r < c().LogList->model()->rowCount(); ++r)
    files << c().LogList->model()->index(r, 0).data().toString();
  // Rows name files from the web folder's own name on, hence "A/new.html" and not the path below
  // sites.
  EXPECT_TRUE(files.contains("A/new.html")) << files.join(", ").toStdString();
  EXPECT_TRUE(c().LogList->isVisibleTo(window.get()));
}

TEST_F(WebFolderCommandsTest, RefreshChecksBothFoldersFirst) {
  // The web folder gone: explained, its row dropped, no job.
  platform::removeTree(web("A"));
  window->services().actions.action("ExtraRefreshDuplicateWebFolder")->trigger();
  EXPECT_TRUE(t.jobs.started.empty());
  EXPECT_EQ(t.dialogs.lastMessage(),
            "Trimora cannot find your current web folder. Maybe you have moved it or changed its "
            "name or path?");
  EXPECT_EQ(rows(), QStringList({row("B", "B"), row("C", "C")}));

  // The output folder moved: asked for, then the job works there.
  const std::string moved = root + "disk/Rerozovar Output/";
  ASSERT_TRUE(platform::makeDirectories(moved));
  // The old output folder is deleted after an empty one was made elsewhere, so the command has to
  // ask for its place and receives the queued answer.
  platform::removeTree(output);
  t.files.answer({moved});
  window->services().actions.action("ExtraRefreshDuplicateWebFolder")->trigger();
  ASSERT_EQ(t.jobs.started, std::vector<std::string>{"duplicate"});
  // The new path is taken before the job does its work, so the job already writes to the new
  // place.
  EXPECT_EQ(t.state.RerozovarOutputPath, moved);
  t.jobs.runNext();
  // B is current since A's row was dropped. The new output folder was empty, so finding
  // part/p.html shows that the refresh built the duplicate there from the web folder.
  EXPECT_TRUE(platform::isRegularFile(moved + "B/part/p.html"));
}

TEST_F(WebFolderCommandsTest, AJobStartSaysWhatCanBeChosen) {
  // Function 2 is offered files and folders only, while function 0 also takes the entire web
  // folder and drops. The pairs change the function both ways, so a hint left from the previous
  // one would be caught.
  for (const auto& [function, hint] : std::vector<std::pair<int, std::string>>{
           {2, "Choose a function from the drop down menu at left and select a file or a folder."},
           {0, "Choose a function from the drop down menu at left and select a file, a folder or "
               "the entire web folder. Or drag your stuff to this DROP SPOT."}}) {
    c().FunctionButton->setCurrentIndex(function);
    // Overwrites the hint that choosing the function may have set. The text checked below can then
    // only come from the start of the job.
    c().Hints->setText("something else");
    window->services().actions.action("ExtraRefreshDuplicateWebFolder")->trigger();
    EXPECT_EQ(c().Hints->text().toStdString(), hint);
    // Finishes the refresh, so that the next pair finds no job in the way of its own.
    t.jobs.runNext();
  }
}

TEST_F(WebFolderCommandsTest, WithoutLiveScrollTheEventLogStaysWhereItWasScrolled) {
  window->resize(700, 600);
  // The scroll bar's range depends on the field being laid out at a real size, so this test fixes
  // the window's size and shows it.
  window->show();
  for (const bool live : {false, true}) {
    SCOPED_TRACE(live);
    t.settings.set("LiveScroll", live);
    // An earlier log, long enough to scroll, read from its top.
    QString earlier = "SYNCHRONIZE DUPLICATE WEB FOLDER LOG  1/1/26 - 1:00:00\n\n";
    // 200 lines do not fit in a window 600 pixels high, so the top and the end of the log are
    // different scroll positions.
    for (int i = 0; i < 200; ++i) earlier += QString("Added file Rerozovar Output/A/f%1.txt\n").arg(i);
    // Set as an event log, so the synchronize continues this text instead of replacing it.
    // Replaced text would be too short to scroll.
    window->setCodeFieldText(earlier, CodeFieldKind::UpdateLog);
    c().CodeField->show();
    QScrollBar* bar = c().CodeField->verticalScrollBar();
    // Both rounds start at the top. Without live scroll the bar must still be at 0 after the job,
    // and with it at its maximum.
    bar->setValue(0);
    t.dialogs.answer(DialogButton::Cancel);
    window->services().actions.action("ExtraSynchronizeDuplicateWebFolder")->trigger();
    t.jobs.runNext();
    // With nothing to scroll, 0 and the maximum would be the same value and both cases below would
    // pass without proving anything.
    ASSERT_GT(bar->maximum(), 0);
    if (live) EXPECT_EQ(bar->value(), bar->maximum());
    else EXPECT_EQ(bar->value(), 0);
  }
}

}  // namespace
}  // namespace trimora::ui
