// The main window's configuration and application commands, the
// broken-links notice, opened documents and the window's own events.

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QPoint>
#include <QSignalSpy>
#include <QTest>

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "app/MainPrefs.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Trash.h"
#include "app/ResetConfiguration.h"
#include "support/ScopedEnv.h"
#include "support/SmallDisk.h"
#include "support/TestHttpServer.h"
#include "ui/app/ElidedLabel.h"
#include "ui/editor/CodeEditField.h"
#include "ui/editor/EditCodeWindow.h"
#include "ui/guidance/UpdateChecker.h"
#include "ui/guidance/VersionWindow.h"
#include "ui/TestServices.h"
#include "ui/main/AppCommandsPart.h"
#include "ui/main/BrokenLinksPart.h"
#include "ui/main/ConfigurePart.h"
#include "ui/main/EditorPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OpenDocumentsPart.h"
#include "ui/main/QuitPart.h"
#include "ui/main/PreferencesPart.h"
#include "ui/main/StartupPart.h"
#include "ui/main/UpdatePart.h"
#include "ui/main/WindowEventsPart.h"
#include "ui/preferences/PrefsWindow.h"

namespace trimora::ui {

namespace {

using testing::ScopedEnv;

class CommandsTest : public ::testing::Test {
 protected:
  // The order matters: the preferences folder must exist before load() can create its file there,
  // and the window is built only once the state points at the temporary folders.
  void SetUp() override {
    t.state.preferencesFolder = home.path() + "config/Trimora/";
    ASSERT_TRUE(platform::makeDirectories(t.state.preferencesFolder, 0700));
    // Created, not merely loaded: the temporary folder is new, so each test begins without stored
    // preferences.
    ASSERT_EQ(t.state.AppPrefs.load(t.state.preferencesFolder, "Trimora Preferences"),
              PrefFileItem::Load::Created);
    t.state.homeFolder = home.path() + "home/";
    ASSERT_TRUE(platform::makeDirectories(t.state.homeFolder, 0700));
    window = std::make_unique<MainWindow>(t.services);
    window->open();
    window->part<StartupPart>()->startUp();
    // The handler only records the code, so the test process lives on after a quit and can look at
    // what was left behind. A value in exitCode thus means that the quit went all the way through.
    window->part<QuitPart>()->setExit([this](int code) { exitCode = code; });
    t.state.WelcomeVisible = false;  // as after the first-run wizard
  }
  // Reads the file on disk and not the items in memory, so a test sees what a quit really left
  // there.
  std::string fileText() const {
    std::string text;
    platform::readFile(t.state.AppPrefs.path(), text);
    return text;
  }
  const MainWindowControls& c() const { return window->controls(); }
  // An update check over dial-up that finds no server and waits, trying
  // again often.
  UpdateChecker& dialUpCheckThatWaits() {
    UpdateChecker& updates = window->part<UpdatePart>()->checker();
    // At 20 ms between attempts, a pause of 300 ms leaves room for up to 15 retries, enough to
    // show that the check neither gives up nor reports an error.
    updates.options().retryDelay = std::chrono::milliseconds(20);
    // Without a direct connection a check that fails goes on waiting and locks the controls; with
    // it, the controls stay usable.
    t.settings.set("DirectConnect", false);
    t.settings.set("UpdateServer", "http://" + testing::TestHttpServer::closedHost());
    return updates;
  }
  // The runs that documents handed over would start, recorded instead.
  const std::vector<std::vector<std::string>>& recordOpenedRuns() {
    // Takes over from the handler that would start a run. It empties droppedItems as it records
    // them, so each entry holds only the documents of its own hand-over.
    window->part<OpenDocumentsPart>()->setDropHandler([this] {
      openedRuns.push_back(t.state.droppedItems);
      t.state.droppedItems.clear();
    });
    // A reference to the member, so a test that fetched it early sees the runs added later.
    return openedRuns;
  }
  // The stored text, so a switch reads as "true" or "false".
  std::string dialogKey(const char* key) const {
    return t.state.AppPrefs.readItem(MainPrefs::kDialogs, key);
  }

  // Members are destroyed from the last to the first, so the window goes while the services and
  // the temporary folder still exist.
  TestServices t;
  platform::TempFolder home;
  // The home trash lies below XDG_DATA_HOME, so this keeps the tests out of the user's own trash.
  // It must be declared after home, whose path its initializer uses.
  ScopedEnv trash{"XDG_DATA_HOME", home.path() + "data"};
  std::unique_ptr<MainWindow> window;
  // Empty until the window's quit calls the recording handler.
  std::optional<int> exitCode;
  std::vector<std::vector<std::string>> openedRuns;
};

}  // namespace

// The folder must arrive in the trash with its contents and with the note that lets a file manager
// put it back.
TEST_F(CommandsTest, ResetMovesOnlyARealOutputFolderToTheTrash) {
  const std::string output = t.state.homeFolder + "Sites/Rerozovar Output/";
  ASSERT_TRUE(platform::makeDirectories(output + "shop", 0755));
  t.state.RerozovarOutputPath = output;
  t.state.thisWebFolderPath = t.state.homeFolder + "Sites/shop/";

  // Answers are queued before the call, because the dialog is asked and answered inside it.
  t.dialogs.answer(DialogButton::Action);  // OK
  // With false the reset clears the web-folder keys and keeps the other preferences; with true it
  // empties the whole file.
  window->part<ConfigurePart>()->resetConfiguration(false);
  EXPECT_FALSE(platform::exists(output));
  const std::string trashed = platform::homeTrashFolder() + "files/Rerozovar Output";
  EXPECT_TRUE(platform::isDirectory(trashed + "/shop"));
  std::string note;
  ASSERT_TRUE(platform::readFile(platform::homeTrashFolder() + "info/Rerozovar Output.trashinfo", note));
  // The note holds the original path percent-encoded and without its closing slash:
  // "Sites/Rerozovar Output/" becomes "Sites/Rerozovar%20Output". The line break in the search
  // text proves that the path ends there.
  EXPECT_NE(note.find("Path=" + t.state.homeFolder + "Sites/Rerozovar%20Output\n"), std::string::npos);

  // The program quit with the web-folder keys emptied and the rest kept.
  ASSERT_TRUE(exitCode);
  EXPECT_EQ(t.state.AppPrefs.readItem(MainPrefs::kGeneral, "Current Web Folder Path"), "");
  EXPECT_NE(fileText().find("WindowHeight="), std::string::npos);
}

// An output folder on another disk goes to that disk's own trash; when no
// trash can take it, the user is told and it stays.
TEST_F(CommandsTest, ResetOnAnotherDiskUsesThatDisksTrash) {
  // The mount point lies inside the home folder, so the folder's place in the tree does not tell
  // that it is on another disk; only the file system does.
  const std::string disk = t.state.homeFolder + "USB/";
  ASSERT_TRUE(platform::makeDirectories(disk));
  // Mounting needs rights that many test machines do not give, so the test is skipped there and
  // not failed.
  if (!testing::mountSmallDisk(disk, 1 << 20)) GTEST_SKIP() << "no small file system can be mounted here";
  const std::string output = disk + "Rerozovar Output/";
  ASSERT_TRUE(platform::makeDirectories(output + "shop"));
  t.state.RerozovarOutputPath = output;

  t.dialogs.answer(DialogButton::Action);  // OK
  window->part<ConfigurePart>()->resetConfiguration(false);
  EXPECT_FALSE(platform::exists(output));
  // A disk's own trash sits at its top folder and carries the user's number: for user 1000 it is
  // ".Trash-1000/".
  const std::string trash = disk + ".Trash-" + std::to_string(::getuid()) + "/";
  EXPECT_TRUE(platform::isDirectory(trash + "files/Rerozovar Output/shop"));
  EXPECT_TRUE(platform::isRegularFile(trash + "info/Rerozovar Output.trashinfo"));
  EXPECT_TRUE(exitCode);

  // Read-only: nowhere to go.
  ASSERT_TRUE(platform::makeDirectories(output + "shop"));
  // Remounting changes the disk in place, so the output folder made just before is still there but
  // can no longer be moved, and no trash folder can be written beside it. Made after this call,
  // the folder would fail.
  ASSERT_EQ(::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  t.dialogs.answer(DialogButton::Action);  // OK
  window->part<ConfigurePart>()->resetConfiguration(false);
  // The last dialog is the notice of the failure; the question that was answered with OK came
  // before it.
  EXPECT_EQ(t.dialogs.shown().back().message, kOutputNotTrashed);
  EXPECT_NE(t.dialogs.shown().back().explanation.find("another disk"), std::string::npos);
  EXPECT_TRUE(platform::isDirectory(output + "shop"));
  ::umount2(disk.c_str(), MNT_DETACH);
}

// The configured path alone does not allow a folder to be moved. Both the home folder itself and
// an ordinary folder below it must stay, each with a message to the user.
TEST_F(CommandsTest, ResetRefusesAFolderItDidNotMake) {
  ASSERT_TRUE(platform::makeDirectories(t.state.homeFolder + "Documents", 0755));
  for (const std::string& path : {t.state.homeFolder, t.state.homeFolder + "Documents/"}) {
    t.state.RerozovarOutputPath = path;
    t.dialogs.answer(DialogButton::Action);  // OK
    window->part<ConfigurePart>()->resetConfiguration(false);
    EXPECT_TRUE(platform::isDirectory(path)) << path;
    EXPECT_EQ(t.dialogs.lastMessage(), "The Rerozovar Output folder could not be moved to the Trash.");
  }
  // The trash has not even been set up, so the refusal came before any move was tried.
  EXPECT_FALSE(platform::exists(platform::homeTrashFolder() + "files"));
}

// The right name is not enough either: here the path carries the output folder's name but is the
// home folder, and it must be refused as in the test above.
TEST_F(CommandsTest, TheHomeFolderNamedLikeTheOutputFolderStays) {
  // A home folder that happens to carry the name.
  const std::string odd = home.path() + "Rerozovar Output/";
  ASSERT_TRUE(platform::makeDirectories(odd, 0700));
  // Set after the start-up, so only the reset itself meets the unusual home folder.
  t.state.homeFolder = odd;
  t.state.RerozovarOutputPath = odd;
  t.dialogs.answer(DialogButton::Action);
  window->part<ConfigurePart>()->resetConfiguration(false);
  EXPECT_TRUE(platform::isDirectory(odd));
  EXPECT_EQ(t.dialogs.lastMessage(), "The Rerozovar Output folder could not be moved to the Trash.");
}

TEST_F(CommandsTest, FullResetEmptiesTheFileAndWritesNothingMore) {
  // Gives the file a key of its own to lose, so that the empty file at the end means something.
  t.state.AppPrefs.writeItemString(MainPrefs::kGeneral, "Current Web Folder Path", "/t/a/");
  t.dialogs.answer(DialogButton::Action);  // Reset
  window->part<ConfigurePart>()->resetConfiguration(true);
  // The first dialog is the question itself; the full reset names its button "Reset".
  EXPECT_EQ(t.dialogs.shown().front().actionCaption, "Reset");
  ASSERT_TRUE(exitCode);
  // A bare line break is all that may remain. Preferences saved once more on the way out would
  // show up here.
  EXPECT_EQ(fileText(), "\n");
}

// Edits in the code editor are asked about before anything is reset:
// keeping them (Cancel, or Escape and the close box) resets nothing.
TEST_F(CommandsTest, AResetWithUnsavedEditsAsksAboutThemFirst) {
  const std::string output = t.state.homeFolder + "Sites/Rerozovar Output/";
  ASSERT_TRUE(platform::makeDirectories(output + "shop", 0755));
  ASSERT_TRUE(platform::writeFileAtomic(output + "shop/a.html", "<p>a</p>"));
  t.state.RerozovarOutputPath = output;
  auto* editors = window->part<EditorPart>();
  ASSERT_TRUE(editors->editFile(output + "shop/a.html", editor::EditedFileKind::Optimized));
  // One typed character makes the document unsaved; without it the editor would have nothing to
  // ask.
  QTest::keyClicks(editors->editor()->field(), "x");

  for (DialogButton keep : {DialogButton::Cancel, DialogButton::None}) {
    // Two answers, used in the order of the questions: the reset's own comes first, the editor's
    // second.
    t.dialogs.answer(DialogButton::Action);  // OK
    t.dialogs.answer(keep);                  // the editor's question
    window->part<ConfigurePart>()->resetConfiguration(false);
    EXPECT_EQ(t.dialogs.lastMessage(), "Do you want to save the changes to \"a.html\"?");
    // The folder being still in place shows that the edits are asked about before anything is
    // moved.
    EXPECT_TRUE(platform::isDirectory(output + "shop"));
    EXPECT_FALSE(platform::exists(platform::homeTrashFolder() + "files"));
    // Both flags must be down again after the user backs out. ResetPrefs left set would make the
    // next activated() hide the window, which the end of this loop checks.
    EXPECT_FALSE(t.state.isQuitting);
    EXPECT_FALSE(t.state.ResetPrefs);
    EXPECT_FALSE(exitCode);
    ASSERT_TRUE(editors->editor());
    EXPECT_TRUE(editors->editor()->isVisible());
    // The main window does not hide itself at its next activation.
    window->show();
    window->part<WindowEventsPart>()->activated();
    EXPECT_TRUE(window->isVisible());
  }

  t.dialogs.answer(DialogButton::Action);  // OK
  // Giving up the edits lets the same reset run to its end, and the edited file goes with the
  // folder.
  t.dialogs.answer(DialogButton::Third);   // Don't Save
  window->part<ConfigurePart>()->resetConfiguration(false);
  EXPECT_FALSE(platform::exists(output));
  EXPECT_TRUE(exitCode);
  // No answer is left over, so the editor's question did come up each time it was expected.
  EXPECT_TRUE(t.dialogs.allAnswersUsed());
}

// Even the full reset must leave no trace of a quit once its question is cancelled.
TEST_F(CommandsTest, CancelledResetChangesNothing) {
  t.dialogs.answer(DialogButton::Cancel);
  window->part<ConfigurePart>()->resetConfiguration(true);
  EXPECT_FALSE(exitCode);
  EXPECT_FALSE(t.state.isQuitting);
}

// Follows the switch through its whole round: ticked in the notice, stored, obeyed, taken back by
// the undo command, and unticked in the next notice.
TEST_F(CommandsTest, BrokenLinksNoticeShownUntilSilencedAndBackAfterUndo) {
  auto* part = window->part<BrokenLinksPart>();
  window->observer().showBrokenLinksAdvice();
  ASSERT_TRUE(part->notice());
  BrokenLinksWindow* notice = part->notice();
  EXPECT_TRUE(notice->isVisible());
  EXPECT_FALSE(notice->DontShowBrokenLinks->isChecked());
  EXPECT_EQ(notice->DontShowBrokenLinks->text(), "&Don't show this message again.");
  // Escape leaves it open.
  QTest::keyClick(notice, Qt::Key_Escape);
  EXPECT_TRUE(notice->isVisible());

  QTest::mouseClick(notice->DontShowBrokenLinks, Qt::LeftButton);
  QTest::mouseClick(notice->OKBrokenLinks, Qt::LeftButton);
  // The part lets go of its notice only as events are processed, hence the polling. The local
  // pointer must not be used after this.
  ASSERT_TRUE(QTest::qWaitFor([&] { return part->notice() == nullptr; }));
  // The choice has to reach both places: the stored key for the next start and the window's state
  // for this one.
  EXPECT_EQ(dialogKey("DontShowBrokenLinksMsg"), "true");
  EXPECT_TRUE(window->state().DontShowBrokenLinksMsg);

  window->observer().showBrokenLinksAdvice();
  // The same call that opened the notice before now opens none.
  EXPECT_EQ(part->notice(), nullptr);

  window->part<ConfigurePart>()->undoDontShowMessages();
  EXPECT_EQ(dialogKey("DontShowBrokenLinksMsg"), "false");
  // The undo writes every key of its kind that is checked here, including this one, which the test
  // never switched on.
  EXPECT_EQ(dialogKey("DontShowTextEditLogMsg"), "false");
  window->observer().showBrokenLinksAdvice();
  ASSERT_TRUE(part->notice());
  EXPECT_FALSE(part->notice()->DontShowBrokenLinks->isChecked());
  part->notice()->close();
}

TEST_F(CommandsTest, ProductSupportMailSubjectCannotAddFields) {
  // In a mailto link "&" starts another field, "?" the list of fields and "#" a fragment. Put into
  // the subject unencoded, this name could add fields to the mail.
  t.state.theUserName = "a&b?c#d";
  t.dialogs.answer(DialogButton::Third);  // Email
  window->part<AppCommandsPart>()->productSupport();
  ASSERT_EQ(t.desktop.opened.size(), 1u);
  const std::string link = t.desktop.opened.front();
  // rfind with position 0 looks only at the start of the string, so this is a test for the prefix.
  EXPECT_EQ(link.rfind("mailto:support@velmarksoftware.com?subject=Support%20TMR%205.13%20", 0), 0u)
      << link;
  EXPECT_EQ(link.find_first_of("&#", 0), std::string::npos) << link;
  // The first and the last "?" are the same one, so the single question mark is the one before the
  // subject.
  EXPECT_EQ(link.find('?'), link.rfind('?')) << link;

  // The same dialog leads two ways: the third button to the mail, the action button to the support
  // page from the settings.
  t.dialogs.answer(DialogButton::Action);  // Support
  window->part<AppCommandsPart>()->productSupport();
  EXPECT_EQ(t.desktop.opened.back(), t.settings.getText("SupportPage"));
}

TEST_F(CommandsTest, OpenedDocumentsWaitForARunningJob) {
  auto* opened = window->part<OpenDocumentsPart>();
  const std::vector<std::vector<std::string>>& runs = recordOpenedRuns();
  // Holds the job runner until finishNext(), so the documents arrive while a job is running.
  ASSERT_TRUE(t.jobs.start({.name = "busy"}));
  opened->open({"/t/a.html"}, false);
  // Waits past the delay that open() uses before it starts a run; a check made sooner would pass
  // even if the job were ignored.
  QTest::qWait(OpenDocumentsPart::kDelayMs + 100);
  EXPECT_TRUE(runs.empty());
  t.jobs.finishNext();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !runs.empty(); }, 3000));
  EXPECT_EQ(runs.front(), std::vector<std::string>{"/t/a.html"});
}

// With Preferences open nothing starts: a page handed over by a second
// start waits until the window closes, the main window's commands are off
// (its bar too), and Preferences chosen again keeps what Cancel restores.
TEST_F(CommandsTest, NothingStartsUnderThePreferencesWindow) {
  auto* opened = window->part<OpenDocumentsPart>();
  const std::vector<std::vector<std::string>>& runs = recordOpenedRuns();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  QTest::mouseClick(c().PrefButton, Qt::LeftButton);
  PrefsWindow& prefs = window->part<PreferencesPart>()->prefs();
  ASSERT_TRUE(prefs.isVisible());
  const bool quotes = t.settings.getBool("RemoveQuotes");
  // The click changes the setting at once, not when the window closes, so Cancel can undo it only
  // from values kept at opening.
  prefs.findChild<QCheckBox*>("RemoveQuotes")->click();
  ASSERT_NE(t.settings.getBool("RemoveQuotes"), quotes);

  prefs.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&prefs));
  opened->open({"/t/a.html"}, true);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&prefs)) << "the keyboard stays with the preferences window";
  // Long enough for a delayed start to have come, so the empty lists below are a real result.
  QTest::qWait(OpenDocumentsPart::kDelayMs + 100);
  EXPECT_EQ(QApplication::activeWindow(), &prefs);
  EXPECT_TRUE(runs.empty()) << "no run under the preferences window";
  EXPECT_TRUE(t.jobs.started.empty());
  // The casts give the list one element type; the controls are of different classes, and the
  // braces could not be deduced otherwise.
  for (QWidget* control : {static_cast<QWidget*>(c().SelectButton), static_cast<QWidget*>(c().PrefButton),
                           static_cast<QWidget*>(c().HistoryLogButton), static_cast<QWidget*>(c().Hints),
                           static_cast<QWidget*>(c().FunctionButton)})
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  // The main window's bar in use (a menu of it opened) offers none of its commands.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Has the actions work out again whether they are enabled, now that the main window is the
  // active one.
  t.actions.refresh();
  for (const char* item : {"EditPreferences", "ConfigureAddWebFolder", "ConfigureResetPreferencesFile",
                           "ConfigureChangeLocationofRerozovarOutputFolder",
                           "ExtraSynchronizeDuplicateWebFolder", "ExtraRefreshDuplicateWebFolder",
                           "FilePurgeLog"})
    EXPECT_FALSE(t.actions.action(item)->isEnabled()) << item;
  // Preferences once more (the window is open already): no new snapshot.
  prefs.showPrefs();
  // Cancel must go back to the values from the first opening. If RemoveQuotes was true and the
  // click made it false, values kept anew by the second showPrefs() would be false, and Cancel
  // would restore nothing.
  QTest::mouseClick(prefs.findChild<QPushButton*>("CancelPrefButton"), Qt::LeftButton);
  EXPECT_FALSE(prefs.isVisible());
  EXPECT_EQ(t.settings.getBool("RemoveQuotes"), quotes) << "Cancel undid the change";

  // Closed: the page waited for it, and the controls are back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !runs.empty(); }, 3000));
  EXPECT_EQ(runs.front(), std::vector<std::string>{"/t/a.html"});
  EXPECT_TRUE(c().SelectButton->isEnabled());
  EXPECT_TRUE(c().PrefButton->isEnabled());
  t.actions.refresh();
  EXPECT_TRUE(t.actions.action("ConfigureAddWebFolder")->isEnabled());
}

}  // namespace trimora::ui

namespace trimora::ui {

TEST_F(CommandsTest, WindowEventsAfterTheStartUp) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // Fetched before the move, so the Preferences window exists and can follow the main one.
  PrefsWindow& prefs = window->part<PreferencesPart>()->prefs();
  window->move(120, 80);
  // The position is saved as the move reaches the window through the event loop. It is compared
  // with geometry() and not with 120 and 80, since a window manager may place the window or its
  // frame differently.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return t.state.AppPrefs.readItem(MainPrefs::kGeneral, "WindowLeft") ==
           std::to_string(window->geometry().x());
  }));
  EXPECT_EQ(t.state.AppPrefs.readItem(MainPrefs::kGeneral, "WindowTop"),
            std::to_string(window->geometry().y()));
  // The Preferences window keeps 23 pixels below the main window's top: with the main window's
  // contents at (120, 80), it stands at (120, 103).
  EXPECT_EQ(prefs.pos(), QPoint(window->geometry().x(), window->geometry().y() + 23));

  // Activation: a "Hide/Show" button is switched off, an image row's View
  // Code too; after a reset the window hides.
  c().HideButton->setText("Hide/Show");
  c().HideButton->setEnabled(true);
  c().ViewCodeButton->setEnabled(true);
  // The extension is in capitals, so the check for an image must not depend on case.
  window->state().LogItem = "site/Photo.JPG";
  window->part<WindowEventsPart>()->activated();
  EXPECT_FALSE(c().HideButton->isEnabled());
  EXPECT_FALSE(c().ViewCodeButton->isEnabled());
  // The flag alone changes what the same call does: the window now hides.
  t.state.ResetPrefs = true;
  window->part<WindowEventsPart>()->activated();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(CommandsTest, ACheckForUpdateOverDialUpWaitsWithTheControlsLockedUntilStop) {
  UpdateChecker& updates = dialUpCheckThatWaits();
  // The command first puts the log area back to the current log, and ends
  // by showing the hidden main window.
  window->hide();
  // Puts the window into the history log first, so that the command has something to switch back.
  window->state().HistoryLogVisible = true;
  window->stateChanged();
  ASSERT_TRUE(t.actions.action("AppleCheckforUpdate")->isEnabled());
  t.actions.action("AppleCheckforUpdate")->trigger();
  EXPECT_TRUE(t.state.ManualUpdateCheck);
  EXPECT_FALSE(window->state().HistoryLogVisible);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(t.state.MainWindowVisible);
  EXPECT_EQ(c().CurrentProcessString->text(), "Checking for update");

  // The server cannot be reached: the wait, with every control but Stop off.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !c().SelectButton->isEnabled(); }, 3000));
  EXPECT_TRUE(c().StopProcessButton->isEnabled());
  EXPECT_FALSE(c().FunctionButton->isEnabled());
  // A maximum of 0 gives a QProgressBar no range, and it shows a moving bar; a maximum of 1 is the
  // bar at rest.
  EXPECT_EQ(c().ProgressBar1->maximum(), 0);
  QTest::qWait(300);  // many attempts later
  EXPECT_TRUE(updates.isChecking());
  // Failed attempts stay silent: a dialog for each would come up many times a second.
  EXPECT_EQ(t.dialogs.count(), 0u);
  // A question over the wait: Stop is off under it, and back once it is
  // answered.
  {
    // Lives only to the end of this block, where its destructor takes it off the screen.
    QDialog question(window.get());
    question.setWindowModality(Qt::ApplicationModal);
    question.show();
    window->stateChanged();
    EXPECT_FALSE(c().StopProcessButton->isEnabled());
  }
  // The window works out its controls anew only when told, so Stop comes back with this call,
  // after the question has gone.
  window->stateChanged();
  EXPECT_TRUE(c().StopProcessButton->isEnabled());

  QTest::mouseClick(c().StopProcessButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !updates.isChecking(); }, 2000));
  EXPECT_TRUE(c().SelectButton->isEnabled());
  EXPECT_FALSE(c().StopProcessButton->isEnabled());
  EXPECT_EQ(c().ProgressBar1->maximum(), 1);
  EXPECT_EQ(c().CurrentProcessString->text(), "");
  // Stopping is the user's own choice and is not reported as a failure.
  EXPECT_EQ(t.dialogs.count(), 0u);

  // Over a permanent connection a manual check turns the bar and leaves
  // the controls alone; Escape stops it as Stop does.
  testing::TestHttpServer silent("/silent");
  // The same command now takes the other way: the bar turns but no control is locked.
  t.settings.set("DirectConnect", true);
  t.settings.set("UpdateServer", "http://" + silent.host() + "/silent");
  t.actions.action("AppleCheckforUpdate")->trigger();
  EXPECT_EQ(c().ProgressBar1->maximum(), 0);
  EXPECT_TRUE(c().SelectButton->isEnabled());
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !updates.isChecking(); }, 2000));
  EXPECT_EQ(c().ProgressBar1->maximum(), 1);
  EXPECT_EQ(t.dialogs.count(), 0u);
}

// The dial-up wait holds the window as a job does, whatever opens and
// closes meanwhile: Preferences opened as the check began, or from the
// Edit menu during the wait, and closed with Escape gives nothing back;
// Alt+S and Ctrl+Y start nothing; a page handed over waits for the end.
TEST_F(CommandsTest, TheDialUpWaitKeepsItsHoldWhenThePreferencesClose) {
  UpdateChecker& updates = dialUpCheckThatWaits();
  auto* opened = window->part<OpenDocumentsPart>();
  const std::vector<std::vector<std::string>>& runs = recordOpenedRuns();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  t.actions.action("AppleCheckforUpdate")->trigger();
  // Clicked straight after the command, before the failed connection has turned the check into a
  // wait. Thus the wait begins while Preferences is open, and closing the window must not unlock
  // what the wait holds.
  QTest::mouseClick(c().PrefButton, Qt::LeftButton);
  PrefsWindow& prefs = window->part<PreferencesPart>()->prefs();
  ASSERT_TRUE(prefs.isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return updates.isWaiting(); }, 3000));
  prefs.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&prefs));
  QTest::keyClick(&prefs, Qt::Key_Escape);
  ASSERT_FALSE(prefs.isVisible());

  // Checked after each closing of Preferences, as that is when the controls could wrongly be given
  // back.
  const auto held = [&] {
    for (QWidget* control : {static_cast<QWidget*>(c().SelectButton), static_cast<QWidget*>(c().PrefButton),
                             static_cast<QWidget*>(c().FunctionButton), static_cast<QWidget*>(c().Hints),
                             static_cast<QWidget*>(c().CurrentWebFolderMenu)})
      EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(c().StopProcessButton->isEnabled());
    EXPECT_EQ(c().ProgressBar1->maximum(), 0) << "the bar turns on while the check waits";
    EXPECT_EQ(c().CurrentProcessString->text(), "Checking for update");
  };
  held();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  t.actions.refresh();
  // The menu command stays usable during the wait although the button for the same window is off,
  // so this second way in has to be covered too.
  ASSERT_TRUE(t.actions.action("EditPreferences")->isEnabled());
  t.actions.action("EditPreferences")->trigger();
  ASSERT_TRUE(prefs.isVisible());
  prefs.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&prefs));
  QTest::keyClick(&prefs, Qt::Key_Escape);
  ASSERT_FALSE(prefs.isVisible());
  held();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
  QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
  opened->open({"/t/a.html"}, true);
  QTest::qWait(OpenDocumentsPart::kDelayMs + 100);
  // Covers both shortcuts as well as the page: no job was started, and the delay for opened
  // documents has passed.
  EXPECT_TRUE(t.jobs.started.empty()) << "nothing starts during the wait";
  EXPECT_TRUE(runs.empty());
  // Still waiting, so it was the hold that kept the page back and not a check that had already
  // ended.
  EXPECT_TRUE(updates.isWaiting());

  QTest::mouseClick(c().StopProcessButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !updates.isChecking(); }, 2000));
  EXPECT_TRUE(c().SelectButton->isEnabled());
  EXPECT_EQ(c().ProgressBar1->maximum(), 1);
  // Ending the wait is enough to start the run; the page does not have to be handed over again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !runs.empty(); }, 3000)) << "the page waited for the wait";
  EXPECT_EQ(runs.front(), std::vector<std::string>{"/t/a.html"});
  EXPECT_EQ(t.dialogs.count(), 0u);
}

// A job that began as the check did (before the connection failed) has
// the window until it ends; then the wait is seen and can be stopped
// again, never retrying out of sight.
TEST_F(CommandsTest, AJobDuringADialUpWaitGivesTheWaitItsStopBack) {
  UpdateChecker& updates = dialUpCheckThatWaits();
  t.actions.action("AppleCheckforUpdate")->trigger();
  // Started before events are processed, so the check has not failed yet and does not hold the
  // window. The job reports to the window's own observer and so takes over its status line and
  // Stop button.
  ASSERT_TRUE(t.jobs.start({.name = "duplicate", .observer = &window->observer()}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return updates.isWaiting(); }, 3000));
  // These reports overwrite what the wait shows. At the end of the job the status line must go
  // from "Finished" back to the update check.
  window->observer().status("Synchronizing your duplicate web folder - pass 1 of 3");
  window->observer().stopEnabled(true);
  window->observer().status("Finished");
  t.jobs.finishNext();
  // At 20 ms a retry, about five attempts fit in here, each of which could disturb the controls.
  QTest::qWait(100);  // many attempts later
  ASSERT_TRUE(updates.isChecking());
  // Stop is the only way out of the wait, so it must be on again while the other controls stay
  // locked.
  EXPECT_TRUE(c().StopProcessButton->isEnabled());
  EXPECT_FALSE(c().SelectButton->isEnabled());
  EXPECT_EQ(c().ProgressBar1->maximum(), 0);
  EXPECT_EQ(c().CurrentProcessString->text(), "Checking for update");

  QTest::mouseClick(c().StopProcessButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !updates.isChecking(); }, 2000));
  EXPECT_TRUE(c().SelectButton->isEnabled());
  EXPECT_FALSE(c().StopProcessButton->isEnabled());
  EXPECT_EQ(c().ProgressBar1->maximum(), 1);
  EXPECT_EQ(t.dialogs.count(), 0u);
}

}  // namespace trimora::ui
