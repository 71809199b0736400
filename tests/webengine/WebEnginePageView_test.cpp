// The real browser engine behind the page viewer: a page that asks for a
// second window gets none and is reported, and a page that cannot be
// loaded is reported; a page that loads is not.

#include "ui/webengine/WebEnginePageView.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include "platform/Files.h"
#include "platform/Folders.h"

namespace trimora::ui {

namespace {

class WebEnginePageViewTest : public ::testing::Test {
 protected:
  QUrl page(const char* name, const char* html) {
    const std::string path = tmp.path() + name;
    EXPECT_TRUE(platform::writeFileAtomic(path, html));
    return QUrl::fromLocalFile(QString::fromStdString(path));
  }
  // Loads url and waits until the engine has finished with it.
  bool load(const QUrl& url) {
    QSignalSpy finished(view.findChild<QWebEngineView*>(), &QWebEngineView::loadFinished);
    view.load(url);
    return finished.wait(20000);
  }

  platform::TempFolder tmp;
  WebEnginePageView view;
  QSignalSpy failed{&view, &PageView::loadFailed};
  QSignalSpy subwindows{&view, &PageView::newWindowRequested};
};

}  // namespace

TEST_F(WebEnginePageViewTest, AskingForASecondWindowGetsNone) {
  view.resize(400, 300);
  view.show();
  ASSERT_TRUE(load(page("a#b.html", "<p>page</p><script>window.open('other.html')</script>")));
  EXPECT_TRUE(subwindows.count() == 1 || subwindows.wait(10000));
  EXPECT_EQ(failed.count(), 0);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_TRUE(w == &view || !w->isVisible());
}

TEST_F(WebEnginePageViewTest, APageThatCannotLoadIsReported) {
  ASSERT_TRUE(load(QUrl::fromLocalFile(QString::fromStdString(tmp.path() + "missing.html"))));
  EXPECT_EQ(failed.count(), 1);
  ASSERT_TRUE(load(page("fine.html", "<p>fine</p>")));
  EXPECT_EQ(failed.count(), 1);
  EXPECT_EQ(subwindows.count(), 0);
}

}  // namespace trimora::ui

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // As the program starts: run as root (as on the build machines), the
  // engine starts without its sandbox instead of ending the process.
  trimora::ui::prepareWebEngine();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
