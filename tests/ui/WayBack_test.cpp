// The way back to a closed main window: every window of the program that
// can stand in front while the main window is hidden (the help windows,
// the viewers, the notices, Find and the sheets, the new version window,
// the code editor) offers Open Main Window and Quit in a menu bar of its
// own; Close Main Window chosen there hides the main window only, and Open
// Main Window brings it back, as the user meets both.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "support/TestHttpServer.h"
#include "ui/TestServices.h"
#include "ui/editor/BrowserWindow.h"
#include "ui/editor/EditCodeWindow.h"
#include "ui/editor/ImageWindow.h"
#include "ui/guidance/AboutTMR.h"
#include "ui/guidance/Guidance.h"
#include "ui/guidance/ManualWindow.h"
#include "ui/guidance/QuestionsAnswers.h"
#include "ui/guidance/QuickStart.h"
#include "ui/guidance/UpdateChecker.h"
#include "ui/guidance/VersionWindow.h"
#include "ui/main/BrokenLinksPart.h"
#include "ui/main/EditorPart.h"
#include "ui/main/FindPart.h"
#include "ui/main/FindWindow.h"
#include "ui/main/LogFilesPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PageViewPart.h"
#include "ui/main/QuitPart.h"
#include "ui/main/UpdatePart.h"
#include "ui/main/WebFolderMenuAccess.h"
#include "ui/main/WebFolderWindowsPart.h"
#include "webfolders/WebFolderMenu.h"

namespace trimora::ui {

namespace {

// The item of that name in the window's own menu bar, nullptr when the
// bar does not have it (or the window has no bar).
QAction* itemOf(QWidget* window, const char* name) {
  for (QMenuBar* bar : window->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
    for (QAction* menu : bar->actions())
      if (menu->menu())
        for (QAction* item : menu->menu()->actions())
          if (item->objectName() == QLatin1String(name)) return item;
  return nullptr;
}

// The window in front now: the modal sheet's own window when one shows.
QWidget* frontOf(QWidget* window) { return window->isWindow() ? window : window->window(); }

class WayBackTest : public ::testing::Test {
 protected:
  void SetUp() override { build(); }
  // A main window of its own (one that has quit stays so).
  void build() {
    window.reset();
    exitCode.reset();
    t.state.MainWindowClosed = false;
    t.state.isQuitting = false;
    window = std::make_unique<MainWindow>(t.services);
    window->open();
    window->part<QuitPart>()->setExit([this](int code) { exitCode = code; });
    webfolders::WebFolderMenu menu;
    menu.add(tmp.path());
    menu.select(0);
    applyWebFolderMenu(*window, menu);
    t.state.thisWebFolderPath = tmp.path();
    t.state.WelcomeVisible = false;
    t.settings.set("ViewPageInBrowser", false);
    showMain();
  }
  void showMain() {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  std::string file(const char* name, const std::string& text) {
    const std::string path = tmp.path() + name;
    EXPECT_TRUE(platform::writeFileAtomic(path, text));
    return path;
  }
  std::string png(const char* name) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const std::string path = tmp.path() + name;
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
  }

  platform::TempFolder tmp;
  TestServices t;
  Guidance guidance{t.services};
  std::unique_ptr<MainWindow> window;
  std::optional<int> exitCode;
};

}  // namespace

TEST_F(WayBackTest, CloseMainWindowFromAnyWindowLeavesAWayBackThatWorks) {
  struct Case {
    const char* name;
    std::function<QWidget*()> show;
  };
  const Case cases[] = {
      {"manual", [&] { guidance.showManual(); return guidance.manualWindow(); }},
      {"quick start", [&] { guidance.showQuickStart(); return guidance.quickStart(); }},
      {"questions and answers",
       [&] { guidance.showQuestionsAnswers(); return guidance.questionsAnswers(); }},
      {"HTML viewer",
       [&] {
         auto* pages = window->part<PageViewPart>();
         pages->viewFile({file("a.html", "<p>a</p>"), "Rerozovar Output/Site/a.html", false});
         return pages->browser();
       }},
      {"image viewer",
       [&] {
         auto* pages = window->part<PageViewPart>();
         pages->viewFile({png("a.png"), "Rerozovar Output/Site/a.png", true});
         return pages->images();
       }},
      {"code editor",
       [&] {
         auto* editor = window->part<EditorPart>();
         EXPECT_TRUE(editor->editFile(file("b.html", "<p>b</p>"), editor::EditedFileKind::Optimized));
         return static_cast<QWidget*>(editor->editor());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    showMain();
    QWidget* other = c.show();
    ASSERT_NE(other, nullptr);
    other = frontOf(other);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other));
    other->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other));

    // Close Main Window from the window in front, where its bar has it;
    // the code editor's bar has not: the main window's close box then.
    if (QAction* close = itemOf(other, "FileCloseMainWindow")) {
      t.actions.refresh();
      ASSERT_TRUE(close->isEnabled());
      close->trigger();
    } else {
      window->close();
    }
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(other->isVisible());
    EXPECT_FALSE(exitCode) << "the program goes on";

    // The way back, in the window's own bar and by its key.
    QAction* open = itemOf(other, "FileOpenMainWindow");
    ASSERT_NE(open, nullptr);
    t.actions.refresh();
    EXPECT_TRUE(open->isEnabled());
    EXPECT_NE(itemOf(other, "FileQuit"), nullptr);
    QTest::keyClick(other, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(t.state.MainWindowVisible);
    EXPECT_FALSE(t.state.MainWindowClosed);
    other->hide();
  }
  EXPECT_FALSE(exitCode);
}

// Modal questions and small dialogs carry no menu bar; each of them, like
// every window, has a title the desktop's window list can show.
TEST_F(WayBackTest, SmallDialogsCarryNoMenuBarAndEveryWindowATitle) {
  testing::TestHttpServer server;
  server.setReply("/zedod.htm",
                  {testing::TestHttpServer::replyWithBody(
                      "<html><meta X-ZEDOD-OBJECT=Trimora+OSX X-ZEDOD-AUTHOR=Velmark+Software "
                      "X-ZEDOD-VERSION=00514.008002 X-ZEDOD-LINK=https://example.org/get "
                      "X-ZEDOD-CHANGED=More></html>")});
  t.settings.set("UpdateServer", "http://" + server.host());
  t.settings.set("DirectConnect", true);

  struct Case {
    const char* name;
    std::function<QWidget*()> show;
    const char* title;
  };
  const Case cases[] = {
      {"About", [&] { guidance.showAbout(); return guidance.aboutWindow(); }, "About Trimora"},
      {"broken-links notice",
       [&] {
         window->observer().showBrokenLinksAdvice();
         return window->part<BrokenLinksPart>()->notice();
       },
       "Trimora"},
      {"Find",
       [&] {
         window->part<FindPart>()->EditFind();
         return window->part<FindPart>()->findWindow();
       },
       "Find String"},
      {"text editor notice",
       [&] {
         window->part<LogFilesPart>()->FileOpenLogwithTextEdit();
         return QApplication::activeModalWidget();
       },
       "Open History Log with Text Editor"},
      {"custom label sheet",
       [&] {
         window->part<WebFolderWindowsPart>()->ApplyCustomLabel();
         return static_cast<QWidget*>(window->part<WebFolderWindowsPart>()->openWindow());
       },
       "Apply Custom Label"},
      {"new version window",
       [&] {
         UpdateChecker& updates = window->part<UpdatePart>()->checker();
         t.actions.action("AppleCheckforUpdate")->trigger();
         EXPECT_TRUE(QTest::qWaitFor([&] { return updates.versionWindow() != nullptr; }, 5000));
         return static_cast<QWidget*>(updates.versionWindow());
       },
       "New Version Available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    showMain();
    QWidget* other = c.show();
    ASSERT_NE(other, nullptr);
    other = frontOf(other);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other));
    EXPECT_TRUE(other->findChildren<QMenuBar*>().isEmpty());
    EXPECT_EQ(other->windowTitle(), QString::fromUtf8(c.title));
    other->close();
  }
  // The windows with a bar, the main window among them, have titles too.
  showMain();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isWindow() && !w->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly).isEmpty())
      EXPECT_FALSE(w->windowTitle().trimmed().isEmpty()) << w->objectName().toStdString();
}

// The enabling of a window's bar is that window's, even before the desktop
// has brought it to the front: the main window's commands are off there.
TEST_F(WayBackTest, AMenuOpenedInAnotherWindowsBarIsThatWindows) {
  guidance.showManual();
  QWidget* manual = guidance.manualWindow();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QAction* purge = t.actions.action("FilePurgeLog");
  t.actions.refresh();
  ASSERT_TRUE(purge->isEnabled());

  QMenu* file = nullptr;
  for (QMenuBar* bar : manual->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
    file = bar->findChild<QMenu*>("FileMenu");
  ASSERT_NE(file, nullptr);
  file->popup(manual->mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }));
  EXPECT_FALSE(purge->isEnabled());
  EXPECT_TRUE(itemOf(manual, "FileCloseMainWindow")->isEnabled());
  file->hide();
  EXPECT_TRUE(QTest::qWaitFor([&] { return purge->isEnabled(); })) << "the main window's again";
}

// With the main window closed, the last window of the program to go quits
// it, whatever window that is (no process stays without a window); Ctrl+W
// closes the window it is pressed in, not the main window.
TEST_F(WayBackTest, TheLastWindowToGoQuitsAndCtrlWClosesItsOwnWindow) {
  struct Case {
    const char* name;
    std::function<QWidget*()> show;
    bool leadsBack;  // its menu bar has Open Main Window
  };
  const Case cases[] = {
      {"About", [&] { guidance.showAbout(); return guidance.aboutWindow(); }, false},
      {"HTML viewer",
       [&] {
         auto* pages = window->part<PageViewPart>();
         pages->viewFile({file("a.html", "<p>a</p>"), "Rerozovar Output/Site/a.html", false});
         return pages->browser();
       },
       true},
      {"image viewer",
       [&] {
         auto* pages = window->part<PageViewPart>();
         pages->viewFile({png("a.png"), "Rerozovar Output/Site/a.png", true});
         return pages->images();
       },
       true},
      {"broken-links notice",
       [&] {
         window->observer().showBrokenLinksAdvice();
         return window->part<BrokenLinksPart>()->notice();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build();
    QPointer<QWidget> other = frontOf(c.show());  // a notice goes when it closes
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other));
    other->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other));
    QTest::keyClick(other, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(!other || !other->isVisible()) << "Ctrl+W closes the window it is pressed in";
    EXPECT_TRUE(window->isVisible());
    QTest::qWait(20);
    EXPECT_FALSE(exitCode);

    // Closing the main window hides it while the other window leads back to
    // it, and the program goes on until that window goes too; with no way
    // back it quits at once.
    other = frontOf(c.show());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other));
    window->close();
    QTest::qWait(20);
    if (c.leadsBack) {
      EXPECT_FALSE(window->isVisible());
      EXPECT_FALSE(exitCode) << "the program goes on";
      other->close();
      EXPECT_TRUE(QTest::qWaitFor([&] { return exitCode.has_value(); }, 2000))
          << "no window left: the program quits";
    } else {
      EXPECT_TRUE(exitCode.has_value()) << "no way back to the main window: the program quits";
      other->close();
    }
  }
}

}  // namespace trimora::ui
