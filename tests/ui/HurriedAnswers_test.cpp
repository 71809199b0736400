// Every question of the program, answered on the real dialogs the way a
// hurried user answers: Escape, the close box and Return must leave the
// user's files as they were, unless the question only confirms the very
// change the user's own click just asked for (then Return may make it).

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

#include "editor/EditorSave.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "settings/PreferencesSession.h"
#include "support/ScopedEnv.h"
#include "ui/HurriedUser.h"
#include "ui/TestServices.h"
#include "ui/app/QtDialogs.h"
#include "ui/editor/CodeEditField.h"
#include "ui/editor/EditCodeWindow.h"
#include "ui/main/EditorPart.h"
#include "ui/editor/BrowserWindow.h"
#include "ui/editor/ImageWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PageViewPart.h"
#include "ui/main/PreferencesPart.h"
#include "ui/main/QuitPart.h"
#include "ui/main/WebFolderMenuAccess.h"
#include "ui/preferences/PrefsWindow.h"

namespace trimora::ui {

namespace {

constexpr const char* kPage = "<div><div>\n";

// Two web folders A and B in the home folder, their duplicates, a history
// log, and the main window with the real dialogs; jobs run when told.
struct World : TestServicesWith<QtDialogs> {
  World() {
    root = tmp.path();
    home = root + "home/";
    output = home + "Sites/Rerozovar Output/";
    for (const char* name : {"A", "B"})
      for (const std::string& f : {web(name) + "index.html", output + name + "/index.html"})
        write(f, kPage);
    const std::string prefs = root + "config/Trimora/";
    EXPECT_TRUE(platform::makeDirectories(prefs, 0700));
    EXPECT_EQ(state.AppPrefs.load(prefs, "Trimora Preferences"), PrefFileItem::Load::Created);
    state.preferencesFolder = prefs;
    state.dataFolder = prefs;
    state.homeFolder = home;
    state.RerozovarOutputPath = output;
    state.LogPath = prefs + "Trimora Logs/";
    write(state.LogPath + "RerozovarLog", "an earlier run\n");
    window = std::make_unique<MainWindow>(services);
    window->open();
    webfolders::WebFolderMenu menu;
    for (const char* name : {"A", "B"}) menu.add(web(name));
    menu.select(0);
    applyWebFolderMenu(*window, menu);
    window->part<QuitPart>()->setExit([this](int) { quit = true; });
    window->show();
  }
  std::string web(const char* name) const { return home + "Sites/" + name + "/"; }
  static void write(const std::string& path, const std::string& text) {
    EXPECT_TRUE(platform::makeDirectories(platform::parentPath(path)));
    EXPECT_TRUE(platform::writeFileAtomic(path, text));
  }
  // A page of either web folder is not what it was.
  static bool websChanged(World& w) {
    return read(w.web("A") + "index.html") != kPage || read(w.web("B") + "index.html") != kPage;
  }
  static std::string read(const std::string& path) {
    std::string text;
    (void)platform::readFile(path, text);
    return text;
  }
  // The page open in the code editor with a change typed into it.
  EditCodeWindow* editChanged(const std::string& path, editor::EditedFileKind kind) {
    auto* part = window->part<EditorPart>();
    EXPECT_TRUE(part->editFile(path, kind));
    EditCodeWindow* ed = part->editor();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ed->field()->isLoading(); }));
    EXPECT_TRUE(QTest::qWaitForWindowActive(ed));
    QTest::keyClicks(ed->field(), "typed ");
    return ed;
  }
  // Until the user has met a question and nothing modal is left open.
  bool answeredAll(const HurriedUser& user) const {
    return QTest::qWaitFor(
        [&] { return user.answered() > 0 && !QApplication::activeModalWidget(); }, 5000);
  }

  platform::TempFolder tmp;
  std::string root, home, output;
  testing::ScopedEnv trash{"XDG_DATA_HOME", tmp.path() + "data"};
  std::unique_ptr<MainWindow> window;
  bool quit = false;
};

struct Question {
  const char* name;
  // Asks the question in a fresh world and answers it with the user.
  std::function<void(World&, HurriedUser&)> ask;
  // What the answer did to the user's files (or started to do so).
  std::function<bool(World&)> changed;
  bool returnChanges;  // Return presses the default button
};

}  // namespace

TEST(HurriedAnswers, NoKeyChangesAFileTheClickDidNotAskToChange) {
  using editor::EditedFileKind;
  const Question questions[] = {
      {"restore returns in a page of the web folder",
       [](World& w, HurriedUser&) {
         PrefsWindow& prefs = w.window->part<PreferencesPart>()->prefs();
         prefs.showPrefs(ExtraTab);
         w.files.answer({w.web("A") + "index.html"});
         prefs.findChild<QPushButton*>("OpenOptimizedFile")->click();
       },
       [](World& w) { return World::read(w.web("A") + "index.html") != kPage; }, false},
      // The question advises cancelling to make a backup first: Return
      // cancels.
      {"save the web folder's own page",
       [](World& w, HurriedUser&) {
         w.editChanged(w.web("A") + "index.html", EditedFileKind::Original);
         w.actions.action("FileSave", MenuBarKind::CodeEditor)->trigger();
       },
       [](World& w) { return World::read(w.web("A") + "index.html") != kPage; }, false},
      // Return writes the duplicate, the program's own copy.
      {"save a page of the duplicate: the original or the duplicate",
       [](World& w, HurriedUser&) {
         w.editChanged(w.output + "A/index.html", EditedFileKind::Duplicate);
         w.actions.action("FileSave", MenuBarKind::CodeEditor)->trigger();
       },
       [](World& w) { return World::read(w.web("A") + "index.html") != kPage; }, false},
      {"close the editor with unsaved changes",
       [](World& w, HurriedUser&) {
         w.editChanged(w.web("A") + "index.html", EditedFileKind::Original)->close();
       },
       [](World& w) { return World::read(w.web("A") + "index.html") != kPage; }, false},
      {"reset the configuration",
       [](World& w, HurriedUser&) { w.actions.action("ConfigureResetPreferencesFile")->trigger(); },
       [](World& w) { return !platform::exists(w.output) || w.quit; }, true},
      // Return offers "Save Log...", whose file chooser the user cancels.
      {"clear the history log",
       [](World& w, HurriedUser&) {
         w.files.answer({});
         w.actions.action("FilePurgeLog")->trigger();
       },
       [](World& w) { return World::read(w.state.LogPath + "RerozovarLog") != "an earlier run\n"; },
       false},
      {"remove a web folder and its duplicate",
       [](World& w, HurriedUser& user) {
         w.actions.action("ConfigureRemoveWebFolder")->trigger();
         ASSERT_TRUE(w.answeredAll(user));
         if (w.jobs.busy()) w.jobs.runNext();
       },
       [](World& w) { return !platform::exists(w.output + "A"); }, true},
      {"quit from the image viewer's help (the preferences file is written)",
       [](World& w, HurriedUser&) {
         QImage image(8, 8, QImage::Format_RGB32);
         image.fill(Qt::darkCyan);
         const std::string png = w.output + "A/logo.png";
         ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
         auto* viewer = w.window->part<PageViewPart>();
         viewer->viewFile({png, "Rerozovar Output/A/logo.png", true});
         ASSERT_TRUE(viewer->images());
         viewer->images()->HelpButton->click();
       },
       [](World& w) { return w.quit; }, false},
      // Questions that touch no file of the user's whatever the answer.
      {"quit while a job is at work",
       [](World& w, HurriedUser&) {
         ASSERT_TRUE(w.jobs.start({.name = "busy"}));
         w.actions.action("FileQuit")->trigger();
       },
       &World::websChanged, false},
      {"save the options changed in Preferences at quit",
       [](World& w, HurriedUser&) {
         PrefsWindow& prefs = w.window->part<PreferencesPart>()->prefs();
         prefs.showPrefs(RerozovarTab);
         prefs.findChild<QCheckBox*>("RemoveQuotes")->click();
         w.actions.action("FileQuit")->trigger();
       },
       &World::websChanged, false},
      {"decode hexadecimal pairs in links",
       [](World& w, HurriedUser&) {
         PrefsWindow& prefs = w.window->part<PreferencesPart>()->prefs();
         prefs.showPrefs(MiscellaneousTab);
         prefs.findChild<QCheckBox*>("DecodeHexPairs")->click();
       },
       &World::websChanged, false},
      {"copy the invisible files too",
       [](World& w, HurriedUser&) {
         w.settings.set("NotCopyInvisibleFiles", true);
         PrefsWindow& prefs = w.window->part<PreferencesPart>()->prefs();
         prefs.showPrefs(FiltersTab);
         prefs.findChild<QCheckBox*>("NotCopyInvisibleFiles")->click();
       },
       &World::websChanged, false},
      {"exclude a file whose kind is not handled",
       [](World& w, HurriedUser&) {
         World::write(w.web("A") + "notes.txt", "notes");
         PrefsWindow& prefs = w.window->part<PreferencesPart>()->prefs();
         prefs.showPrefs(FiltersTab);
         w.files.answer({w.web("A") + "notes.txt"});
         prefs.findChild<QPushButton*>("ExcludeFileButton")->click();
       },
       &World::websChanged, false},
      {"product support: the page or a mail",
       [](World& w, HurriedUser&) { w.actions.action("HelpCustomerSupport")->trigger(); },
       &World::websChanged, false},
      {"the page viewer's help: the browser, quit or cancel",
       [](World& w, HurriedUser&) {
         w.settings.set("ViewPageInBrowser", false);
         auto* viewer = w.window->part<PageViewPart>();
         viewer->viewFile({w.output + "A/index.html", "Rerozovar Output/A/index.html", false});
         ASSERT_TRUE(viewer->browser());
         viewer->browser()->HelpButton->click();
       },
       &World::websChanged, false},
      // The notice has a "Don't show this message again." box.
      {"open the history log in the text editor",
       [](World& w, HurriedUser&) { w.actions.action("FileOpenLogwithTextEdit")->trigger(); },
       [](World& w) { return World::websChanged(w) || w.window->state().DontShowTextEditLogMsg; },
       false},
      {"optimize at once what a synchronize left",
       [](World& w, HurriedUser&) {
         World::write(w.web("A") + "new.html", kPage);
         w.actions.action("ExtraSynchronizeDuplicateWebFolder")->trigger();
         w.jobs.runNext();
       },
       [](World& w) { return w.jobs.started.size() > 1; }, true},
  };
  for (const Question& q : questions) {
    for (const Hurry key : {Hurry::Escape, Hurry::CloseBox, Hurry::Return}) {
      SCOPED_TRACE(std::string(q.name) + ", " + hurryName(key));
      World w;
      HurriedUser user(key);
      q.ask(w, user);
      ASSERT_TRUE(w.answeredAll(user)) << user.seen.join(" | ").toStdString() << " modal "
                                       << (QApplication::activeModalWidget() != nullptr);
      EXPECT_EQ(q.changed(w), key == Hurry::Return && q.returnChanges)
          << user.seen.join(" | ").toStdString();
      EXPECT_TRUE(user.notOnDefault.isEmpty())
          << "the keyboard did not start on the default button: " << user.notOnDefault.join(" | ").toStdString();
    }
  }
}

}  // namespace trimora::ui
