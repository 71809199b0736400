// The page and image viewers on real widgets, with a fake browser view.

#include "ui/main/PageViewPart.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <memory>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "support/NamedPipes.h"
#include "ui/LogWindow.h"
#include "ui/TestServices.h"
#include "ui/editor/BrowserWindow.h"
#include "ui/editor/ImageWindow.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

namespace {

class ViewersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<MainWindow>(t.services);
    part = window->part<PageViewPart>();
    page = tmp.path() + "a#b.html";
    ASSERT_TRUE(platform::writeFileAtomic(page, "<p>page</p>"));
    t.settings.set("ViewPageInBrowser", false);
  }
  void viewPage() { part->viewFile({page, "Rerozovar Output/Site/a#b.html", false}); }
  FakePageView* view() const { return t.pageViews.last; }
  void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::string png(const char* name, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const std::string path = tmp.path() + name;
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
  }

  TestServices t;
  platform::TempFolder tmp;
  std::unique_ptr<MainWindow> window;
  PageViewPart* part = nullptr;
  std::string page;
};

}  // namespace

TEST_F(ViewersTest, APageOpensByItsFileUrl) {
  viewPage();
  BrowserWindow* b = part->browser();
  ASSERT_TRUE(b && b->isVisible());
  EXPECT_EQ(b->windowTitle(), "HTML Viewer");
  EXPECT_EQ(b->PathName->text(), "Rerozovar Output/Site/a#b.html");
  ASSERT_EQ(view()->loaded.size(), 1u);
  const QUrl url = view()->loaded.back();
  EXPECT_EQ(url.toLocalFile().toStdString(), page);
  EXPECT_TRUE(url.toString(QUrl::FullyEncoded).endsWith("/a%23b.html")) << url.toString().toStdString();
  EXPECT_TRUE(t.desktop.opened.empty());
  // Every character of a name stands for itself.
  for (const char* name : {"q?x=1.html", "100%.html", "%41 b.html"}) {
    const std::string path = tmp.path() + name;
    part->viewFile({path, name, false});
    EXPECT_EQ(view()->loaded.back().toLocalFile().toStdString(), path);
    EXPECT_TRUE(view()->loaded.back().query().isEmpty() && view()->loaded.back().fragment().isEmpty());
  }

  // Close hides the window and clears the view; the window stays.
  QTest::mouseClick(b->PushButton1, Qt::LeftButton);
  EXPECT_FALSE(b->isVisible());
  EXPECT_EQ(view()->loaded.back(), QUrl("about:blank"));
  EXPECT_EQ(part->browser(), b);
}

TEST_F(ViewersTest, InTheWebBrowserWhenTheSettingIsOn) {
  t.settings.set("ViewPageInBrowser", true);
  viewPage();
  EXPECT_EQ(t.desktop.openedPages, std::vector<std::string>{page});
  EXPECT_FALSE(part->browser());
  // Images still go to the image viewer.
  part->viewFile({png("i.png", 10, 10), "Rerozovar Output/Site/i.png", true});
  EXPECT_EQ(t.desktop.openedPages.size(), 1u);
  ASSERT_TRUE(part->images());
  EXPECT_TRUE(part->images()->isVisible());

  // The browser does not start: said so, and no viewer instead.
  t.desktop.pageOpening = platform::PageOpening::Failed;
  viewPage();
  EXPECT_EQ(t.dialogs.lastMessage(), "Your web browser could not load the web page.");
  EXPECT_FALSE(part->browser());
  // The desktop's opener of pages is this program, or there is none: the
  // HTML viewer shows the page rather than the program being handed it.
  t.desktop.pageOpening = platform::PageOpening::NoOtherOpener;
  viewPage();
  ASSERT_TRUE(part->browser());
  EXPECT_TRUE(part->browser()->isVisible());
  EXPECT_EQ(view()->loaded.back(), PageViewPart::fileUrl(page));
}

TEST_F(ViewersTest, ThePageViewersGeometryRoundTrips) {
  t.state.ViewerLeft = 30;
  t.state.ViewerTop = 40;
  t.state.ViewerWidth = 700;
  t.state.ViewerHeight = 500;
  viewPage();
  BrowserWindow* b = part->browser();
  EXPECT_EQ(b->geometry(), QRect(30, 40, 700, 500));
  b->setGeometry(35, 45, 710, 510);
  QTest::mouseClick(b->PushButton1, Qt::LeftButton);
  EXPECT_EQ(QRect(t.state.ViewerLeft, t.state.ViewerTop, t.state.ViewerWidth, t.state.ViewerHeight),
            QRect(35, 45, 710, 510));
  // A negative left means 350; a left of 0 leaves the place alone.
  t.state.ViewerLeft = -20;
  viewPage();
  EXPECT_EQ(b->geometry().topLeft(), QPoint(350, 45));
  t.state.ViewerLeft = 0;
  b->move(10, 10);
  const QPoint before = b->geometry().topLeft();
  viewPage();
  EXPECT_EQ(b->geometry().topLeft(), before);
}

TEST_F(ViewersTest, ASecondWindowIsRefusedWithOneNotice) {
  viewPage();
  BrowserWindow* b = part->browser();
  t.dialogs.answer(DialogButton::Cancel);
  emit view()->newWindowRequested();
  emit view()->newWindowRequested();
  settle();
  ASSERT_EQ(t.dialogs.count(), 1u);
  EXPECT_EQ(t.dialogs.lastMessage(),
            "HTML Viewer does not support subwindows.\nIf you want to open a subwindow, you should "
            "select the option to view a web page in your web browser. You can change the viewer "
            "setting under the Extra tab in Preferences. Do you want to do this now?");
  EXPECT_TRUE(b->isVisible());

  // A new window asks once again; "Use Web Browser" turns the setting on,
  // shows the row's page in the browser and closes the viewer.
  part->selectedFile = [this] {
    return std::optional<PageViewPart::ViewedFile>({page, "label", false});
  };
  b->close();  // only hides
  ASSERT_EQ(part->browser(), b);
  delete b;
  viewPage();
  t.dialogs.answer(DialogButton::Action);
  emit view()->newWindowRequested();
  settle();
  EXPECT_EQ(t.dialogs.count(), 2u);
  EXPECT_TRUE(t.settings.getBool("ViewPageInBrowser"));
  EXPECT_EQ(t.desktop.openedPages.size(), 1u);
  EXPECT_FALSE(part->browser());
}

TEST_F(ViewersTest, HelpOffersTheWebBrowserOrAQuit) {
  int quits = 0;
  t.actions.setHandler("FileQuit", [&] { ++quits; });
  part->selectedFile = [this] {
    return std::optional<PageViewPart::ViewedFile>({page, "label", false});
  };
  struct Case {
    DialogButton answer;
    int quits;
    bool inBrowser;  // the setting on, the page in the browser, the viewer gone
  };
  const Case cases[] = {
      {DialogButton::Cancel, 0, false},
      {DialogButton::Third, 1, false},  // "Quit"
      {DialogButton::Action, 1, true},  // "Use Web Browser"
  };
  for (const Case& c : cases) {
    viewPage();
    t.dialogs.answer(c.answer);
    QTest::mouseClick(part->browser()->HelpButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(t.dialogs.lastMessage().rfind("If the web page did not load in the HTML Viewer", 0), 0u);
    EXPECT_FALSE(t.state.ExtraCancelButton);
    EXPECT_EQ(quits, c.quits);
    EXPECT_EQ(t.settings.getBool("ViewPageInBrowser"), c.inBrowser);
    EXPECT_EQ(t.desktop.openedPages.size(), c.inBrowser ? 1u : 0u);
    EXPECT_EQ(part->browser() == nullptr, c.inBrowser);
  }

  // The image viewer's Help: its action button is "Cancel", its cancel
  // button "Quit".
  part->viewFile({png("i.png", 10, 10), "i.png", true});
  for (DialogButton answer : {DialogButton::Action, DialogButton::Cancel}) {
    t.dialogs.answer(answer);
    QTest::mouseClick(part->images()->HelpButton, Qt::LeftButton);
  }
  EXPECT_EQ(quits, 2);
  EXPECT_TRUE(t.dialogs.allAnswersUsed());
}

// While the page or the picture has the focus, the Edit menu's Cut, Copy
// and Select All are live and act on it; Escape closes either viewer as
// its Close button does.
TEST_F(ViewersTest, TheEditMenuActsOnTheViewerAndEscapeClosesIt) {
  viewPage();
  BrowserWindow* b = part->browser();
  ASSERT_TRUE(b && QTest::qWaitForWindowActive(b));
  view()->setFocusPolicy(Qt::StrongFocus);  // as the engine's view takes it
  view()->setFocus();
  t.actions.refresh();
  for (const char* item : {"EditCut", "EditCopy", "EditSelectAll"}) {
    QAction* a = t.actions.action(item);
    ASSERT_TRUE(a->isEnabled()) << item;
    a->trigger();
  }
  EXPECT_EQ(view()->edits, (std::vector<QString>{"EditCut", "EditCopy", "EditSelectAll"}));
  EXPECT_FALSE(t.actions.action("EditPaste")->isEnabled());
  QTest::keyClick(b, Qt::Key_Escape);
  EXPECT_FALSE(b->isVisible());
  EXPECT_NE(t.state.ViewerWidth, 0) << "closed as Close does: its frame kept";

  part->viewFile({png("p.png", 40, 30), "Rerozovar Output/Site/p.png", true});
  ImageWindow* images = part->images();
  ASSERT_TRUE(images && QTest::qWaitForWindowActive(images));
  QTest::mouseClick(images->picture, Qt::LeftButton);  // the user clicks the picture
  ASSERT_TRUE(images->viewerHasFocus(QApplication::focusWidget()));
  // The bar opened from the keyboard (Alt+E) takes the focus for its walk.
  images->findChild<QMenuBar*>()->setFocus(Qt::MenuBarFocusReason);
  QGuiApplication::clipboard()->clear();
  t.actions.refresh();
  ASSERT_TRUE(t.actions.action("EditCopy")->isEnabled());
  ASSERT_TRUE(t.actions.action("EditSelectAll")->isEnabled());
  t.actions.action("EditCopy")->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(40, 30));
  QTest::keyClick(images, Qt::Key_Escape);
  EXPECT_FALSE(images->isVisible());
}

// The keyboard starts on Close, the default button, and Return presses
// it wherever the page or the picture does not take the key; a focused
// Help takes Return for itself.
TEST_F(ViewersTest, ReturnPressesCloseUnlessAButtonTakesIt) {
  const auto keyboardIn = [](QWidget* window) {
    return QTest::qWaitFor(
        [&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == window; });
  };
  viewPage();
  BrowserWindow* b = part->browser();
  ASSERT_TRUE(b && keyboardIn(b));
  EXPECT_EQ(QApplication::focusWidget(), b->PushButton1);
  view()->setFocusPolicy(Qt::StrongFocus);  // as the engine's view takes it
  view()->setFocus();
  QTest::keyClick(view(), Qt::Key_Return);
  EXPECT_FALSE(b->isVisible());

  part->viewFile({png("p.png", 40, 30), "Rerozovar Output/Site/p.png", true});
  ImageWindow* images = part->images();
  ASSERT_TRUE(images && keyboardIn(images));
  EXPECT_EQ(QApplication::focusWidget(), images->PushButton1);
  images->HelpButton->setFocus();
  t.dialogs.answer(DialogButton::Action);  // its "Cancel"
  QTest::keyClick(images->HelpButton, Qt::Key_Return);
  EXPECT_EQ(t.dialogs.count(), 1u);
  EXPECT_TRUE(t.dialogs.lastMessage().starts_with("If the image did not load"));
  EXPECT_TRUE(images->isVisible());
  images->ImageViewer->setFocus();
  QTest::keyClick(images->ImageViewer, Qt::Key_Return);
  EXPECT_FALSE(images->isVisible());
}

TEST_F(ViewersTest, AFailedLoadIsReported) {
  viewPage();
  emit view()->loadFailed();
  settle();
  EXPECT_EQ(t.dialogs.lastMessage(), "An unexpected error occurred while trying to display the web page.");
}

TEST_F(ViewersTest, AnImageShowsAtItsSize) {
  part->viewFile({png("small.png", 120, 80), "Rerozovar Output/Site/small.png", true});
  ImageWindow* w = part->images();
  ASSERT_TRUE(w && w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Image Viewer");
  EXPECT_EQ(w->size(), QSize(500, 350));
  EXPECT_EQ(w->ImageName->text(), "Rerozovar Output/Site/small.png");
  // Nothing stored: centred on the screen the first time, then left where it is.
  EXPECT_EQ(w->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
  w->move(20, 30);
  const QPoint moved = w->geometry().topLeft();

  part->viewFile({png("big.png", 700, 450), "x", true});
  const int menuBar = w->layout()->menuBar()->sizeHint().height();
  EXPECT_EQ(w->size(), QSize(700, 504 + menuBar)) << "the picture, the strip and the menu bar";
  EXPECT_EQ(w->geometry().topLeft(), moved);
  settle();
  EXPECT_EQ(w->picture->size(), QSize(700, 450));
  EXPECT_GE(w->ImageViewer->viewport()->height(), 450) << "the picture fits without scrolling";

  // Close keeps the place for the next image.
  w->move(60, 70);
  const QPoint place = w->geometry().topLeft();
  QTest::mouseClick(w->PushButton1, Qt::LeftButton);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(QPoint(t.state.iViewerLeft, t.state.iViewerTop), place);

  // No picture: a damaged one cannot be read, a missing one is not found,
  // and the window stays hidden.
  const std::string broken = tmp.path() + "broken.png";
  ASSERT_TRUE(platform::writeFileAtomic(broken, "\x89PNG not really"));
  part->viewFile({broken, "x", true});
  EXPECT_EQ(t.dialogs.lastMessage(), "The image \"broken.png\" cannot be read.");
  EXPECT_EQ(t.dialogs.shown().back().explanation.rfind(broken + ": ", 0), 0u)
      << t.dialogs.shown().back().explanation;
  EXPECT_FALSE(w->isVisible());
  part->viewFile({tmp.path() + "gone.png", "gone", true});
  EXPECT_EQ(t.dialogs.lastMessage(), "File not found.");
  EXPECT_FALSE(w->isVisible());

  // While an image shows, one that fails leaves it and its name as they were.
  part->viewFile({png("shown.png", 120, 80), "Rerozovar Output/Site/shown.png", true});
  ASSERT_TRUE(w->isVisible());
  for (const std::string& failing : {broken, tmp.path() + "gone.png"}) {
    part->viewFile({failing, "Rerozovar Output/Site/failing.png", true});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->ImageName->text(), "Rerozovar Output/Site/shown.png") << failing;
    EXPECT_EQ(w->picture->pixmap().size(), QSize(120, 80));
  }
}

}  // namespace trimora::ui

namespace trimora::ui {

// The main window's "View Page" / "View Image" button on the rows of a
// real run: the row's duplicate file, by its file URL.
TEST_F(LogWindowTest, TheViewButtonShowsTheSelectedRowsFile) {
  t.settings.set("ViewPageInBrowser", false);
  site.file("Sites/MySite/a#b.html", "<html><body><p>a page</p></body></html>\n");
  QImage picture(640, 400, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(QString::fromStdString(site.web + "pic.png"), "PNG"));
  runWholeWebFolder(RunFunction::Optimize);
  const std::vector<std::string> labels = column(0);
  const auto rowOf = [&](const char* label) {
    const auto at = std::find(labels.begin(), labels.end(), label);
    EXPECT_NE(at, labels.end()) << label;
    return static_cast<int>(at - labels.begin());
  };
  PageViewPart* pages = window->part<PageViewPart>();

  clickRow(rowOf("MySite/a#b.html"));
  EXPECT_EQ(c().ViewButton->text(), "View &Page");
  click(c().ViewButton);
  ASSERT_TRUE(pages->browser() && pages->browser()->isVisible());
  EXPECT_EQ(t.pageViews.last->loaded.back().toLocalFile().toStdString(), site.output + "MySite/a#b.html");
  EXPECT_TRUE(pages->browser()->PathName->text().endsWith("MySite/a#b.html"));

  clickRow(rowOf("MySite/pic.png"));
  EXPECT_EQ(c().ViewButton->text(), "View Ima&ge");
  click(c().ViewButton);
  ASSERT_TRUE(pages->images() && pages->images()->isVisible());
  EXPECT_EQ(pages->images()->picture->size(), QSize(640, 400));
  EXPECT_EQ(t.pageViews.last->loaded.size(), 1u) << "an image is not a page";
}

// A named pipe where a page or an image is looked for is said, never
// waited on; a picture with the wrong extension still shows.
TEST_F(ViewersTest, WhatIsNoPlainFileIsSaidAndNeverWaitedOn) {
  const std::string pipe = tmp.path() + "pipe.png";
  ASSERT_TRUE(trimora::testing::makeNamedPipe(pipe));
  for (bool image : {true, false}) {
    EXPECT_TRUE(trimora::testing::endsWithoutWaitingOn({pipe}, [&] {
      part->viewFile({pipe, "x", image});
    })) << image;
    EXPECT_EQ(t.dialogs.lastMessage(), "File not found.");
    EXPECT_NE(t.dialogs.shown().back().explanation.find("a named pipe"), std::string::npos)
        << t.dialogs.shown().back().explanation;
  }
  EXPECT_TRUE(!part->images() || !part->images()->isVisible());
  EXPECT_TRUE(!part->browser() || !part->browser()->isVisible());

  const std::string misnamed = tmp.path() + "photo.jpg";
  ASSERT_EQ(::rename(png("photo.png", 40, 30).c_str(), misnamed.c_str()), 0);
  part->viewFile({misnamed, "x", true});
  ASSERT_TRUE(part->images() && part->images()->isVisible());
  EXPECT_EQ(part->images()->picture->pixmap().size(), QSize(40, 30));
}

}  // namespace trimora::ui
