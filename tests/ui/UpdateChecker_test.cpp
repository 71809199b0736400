/*
 * Runs an update checker against a local HTTP server and checks what the user gets to see: the
 * version window, a message, or nothing. A test serves a version page, starts an automatic or a
 * requested check, and spins the event loop until the checker signals an outcome. Scripted
 * dialogs, a recording desktop and a counting quit callback stand in for the user, the browser and
 * the program's exit. Settings are changed on a live object that the checker was built with, so a
 * test must set them before it starts the check they are meant for.
 */
#include "ui/guidance/UpdateChecker.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

#include "app/ScriptedDialogs.h"
#include "platform/Desktop.h"
#include "settings/Settings.h"
#include "support/TestHttpServer.h"
#include "ui/TestApp.h"
#include "ui/guidance/VersionWindow.h"

namespace trimora::ui {
namespace {

using testing::TestHttpServer;
using update::Outcome;

// The link is recorded before the result is returned, so a refused opening with succeeds set to
// false still appears in opened.
struct RecordingDesktop : platform::Desktop {
  std::vector<std::string> opened;
  bool succeeds = true;
  bool openUrl(const std::string& url) override {
    opened.push_back(url);
    return succeeds;
  }
  bool openFile(const std::string&) override { return false; }
};

// Values are written in the page's own encoding: a plus sign stands for a space, &br; for a line
// break and &#58; for a colon. The change text below therefore has to come out in the window as
// two lines, the second beginning "Tag checker: fewer".
std::string page(const std::string& version, const std::string& link) {
  return "<html><meta X-ZEDOD-OBJECT=Trimora+OSX X-ZEDOD-AUTHOR=Velmark+Software "
         "X-ZEDOD-VERSION=" + version + " X-ZEDOD-LINK=" + link +
         " X-ZEDOD-CHANGED=Faster+JPEG+re-encoding&br;Tag+checker&#58;+fewer+false+alarms></html>";
}

// The checker is built from live, dialogs and desktop, so those members must stay declared above
// it: they are then constructed earlier and destroyed later than the checker.
struct UpdateCheckerTest : ::testing::Test {
  UpdateCheckerTest() {
    testApp();
    live.set("CheckUpdate", true);
    live.set("DirectConnect", true);
    live.set("UpdateServer", "http://" + server.host());
    // Replaces the real exit with a counter, so a test can go on after the program would have
    // quit.
    checker.setQuit([this] { ++quits; });
    checker.options().connectTimeout = std::chrono::milliseconds(2000);
    checker.options().totalTimeout = std::chrono::milliseconds(5000);
    QObject::connect(&checker, &UpdateChecker::checkEnded,
                     [this](Outcome o) { ended = o; });
  }
  ~UpdateCheckerTest() override {
    // A window that a test leaves open is deleted here, while the checker and the other members
    // still exist, because members are destroyed after this body has run.
    if (VersionWindow* w = checker.versionWindow()) delete w;
  }

  void serve(const std::string& version, const std::string& link) {
    server.setReply("/zedod.htm", {TestHttpServer::replyWithBody(page(version, link))});
  }
  // Runs the event loop until the check has ended.
  std::optional<Outcome> waitForEnd(int ms = 5000) {
    // Forgets the outcome of an earlier check, so a second wait in the same test cannot succeed on
    // old news. It also means that an end signalled before this call is lost; the tests rely on
    // the checker reporting its end from the event loop. On a timeout the result is empty, which
    // equals no Outcome and fails the caller's assertion.
    ended.reset();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (ended) loop.quit();
    });
    poll.start(5);
    // With the loop as context object, this timer is dropped if the check ends early and the loop
    // goes out of scope.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return ended;
  }
  // Gives null both when no window is open and when it has no such child; the tests use the result
  // directly, so a renamed widget crashes them instead of failing an expectation.
  template <typename W>
  W* child(const char* name) {
    VersionWindow* w = checker.versionWindow();
    return w ? w->findChild<W*>(QString::fromLatin1(name)) : nullptr;
  }

  TestHttpServer server;
  Settings live = Settings::defaults();
  ScriptedDialogs dialogs;
  RecordingDesktop desktop;
  UpdateChecker checker{live, dialogs, desktop};
  std::optional<Outcome> ended;
  int quits = 0;
};

TEST_F(UpdateCheckerTest, ANewerVersionOpensTheWindowAndTheDownloadQuits) {
  serve("00514.008002", "https://downloads.example.org/trimora");
  checker.checkAtStartup();
  ASSERT_EQ(waitForEnd(), Outcome::Newer);
  VersionWindow* w = checker.versionWindow();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "New Version Available");
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(child<QLabel>("VersionText")->text(), "5.14.0b2");
  EXPECT_EQ(child<QLineEdit>("ErrorText")->text(), "https://downloads.example.org/trimora");
  EXPECT_EQ(child<QPlainTextEdit>("ChangeField")->toPlainText(),
            "Faster JPEG re-encoding\nTag checker: fewer false alarms");
  QPushButton* download = child<QPushButton>("DownloadVers");
  EXPECT_EQ(download->text(), "&Go to Download Page");
  EXPECT_TRUE(download->isEnabled());
  EXPECT_TRUE(download->isDefault());
  EXPECT_EQ(download->toolTip(), "");
  EXPECT_EQ(child<QPushButton>("CancelVers")->text(), "C&lose");
  EXPECT_EQ(dialogs.count(), 0u);  // an automatic check says nothing else

  // A second announcement refills the same window.
  serve("00600.009000", "https://downloads.example.org/six");
  checker.checkForUpdate();
  ASSERT_EQ(waitForEnd(), Outcome::Newer);
  // The same pointer shows that the window was reused, which also keeps w valid for the checks
  // below.
  EXPECT_EQ(checker.versionWindow(), w);
  EXPECT_EQ(child<QLabel>("VersionText")->text(), "6.0");

  // The answer is queued before the click, because the question is asked and answered inside
  // click().
  dialogs.answer(DialogButton::Action);
  download->click();
  ASSERT_EQ(dialogs.count(), 1u);
  EXPECT_EQ(dialogs.lastMessage(),
            "Trimora will now quit because it's going to be replaced by a newer version.");
  EXPECT_EQ(desktop.opened, std::vector<std::string>{"https://downloads.example.org/six"});
  EXPECT_EQ(quits, 1);
  // w can still be read here: the closed window is deleted later by the event loop, which has not
  // run since the click.
  EXPECT_FALSE(w->isVisible());
}

TEST_F(UpdateCheckerTest, AFailedHandOverKeepsTheProgramAndShowsTheLink) {
  serve("00514.009000", "https://downloads.example.org/trimora");
  checker.checkForUpdate();
  ASSERT_EQ(waitForEnd(), Outcome::Newer);
  desktop.succeeds = false;
  dialogs.answer(DialogButton::Action);
  child<QPushButton>("DownloadVers")->click();
  EXPECT_EQ(quits, 0);
  ASSERT_TRUE(checker.versionWindow());
  EXPECT_TRUE(checker.versionWindow()->isVisible());
  // Two dialogs: the question before quitting, then the failure message, whose explanation carries
  // the link so that the user can open it by hand.
  ASSERT_EQ(dialogs.count(), 2u);
  EXPECT_NE(dialogs.shown().back().explanation.find("https://downloads.example.org/trimora"),
            std::string::npos);

  // Cancel in the question closes the window too.
  dialogs.answer(DialogButton::Cancel);
  child<QPushButton>("DownloadVers")->click();
  QTest::qWait(20);  // the deferred delete of the closed window
  EXPECT_EQ(checker.versionWindow(), nullptr);
  EXPECT_EQ(quits, 0);
}

TEST_F(UpdateCheckerTest, OnlyWebLinksAreOffered) {
  struct Case {
    std::string link;
    bool offered;
    const char* said;  // in place of a refused link
  };
  const Case cases[] = {
      {"javascript:alert(1)", false, "Download link refused: not an https:// address."},
      {"file:///home/me/.bashrc", false, "Download link refused: not an https:// address."},
      {"http://downloads.example.org/trimora", false, "Download link refused: plain http:// to another host."},
      {"http://127.0.0.1/download", true, ""},  // the update server's own host
  };
  for (const Case& c : cases) {
    serve("00514.009000", c.link);
    checker.checkForUpdate();
    // A refused link does not change the outcome: the version is still announced, with the
    // download button off.
    ASSERT_EQ(waitForEnd(), Outcome::Newer) << c.link;
    QPushButton* download = child<QPushButton>("DownloadVers");
    EXPECT_EQ(download->isEnabled(), c.offered) << c.link;
    if (!c.offered) {
      EXPECT_EQ(download->toolTip(), "Currently disabled because no download link is available.");
      EXPECT_EQ(child<QLineEdit>("ErrorText")->text(), c.said);
      QTest::keyClick(checker.versionWindow(), Qt::Key_Return);  // the default button is off
    }
    // Holds for the accepted link too, since an enabled button opens nothing until it is clicked.
    EXPECT_TRUE(desktop.opened.empty()) << c.link;
    EXPECT_EQ(dialogs.count(), 0u) << c.link;
  }
  // Escape closes the window.
  QTest::keyClick(checker.versionWindow(), Qt::Key_Escape);
  QTest::qWait(20);
  EXPECT_EQ(checker.versionWindow(), nullptr);
}

TEST_F(UpdateCheckerTest, TheLatestVersionIsToldOnlyWhenAsked) {
  // The expected outcomes put the running version at 00513.009000 or above, yet below the
  // 00514.008002 announced in the first test. Raising the program's version past that range means
  // changing these numbers.
  serve("00513.009000", "https://downloads.example.org/trimora");
  checker.checkAtStartup();
  ASSERT_EQ(waitForEnd(), Outcome::Latest);
  EXPECT_EQ(dialogs.count(), 0u);

  checker.checkForUpdate();
  ASSERT_EQ(waitForEnd(), Outcome::Latest);
  EXPECT_EQ(dialogs.lastMessage(), "You have the latest version of Trimora.");
  EXPECT_EQ(checker.versionWindow(), nullptr);

  // A version page that cannot be read is told at start-up too.
  server.setReply("/zedod.htm", {"HTTP/1.0 200 OK\r\n\r\n<p>1 < 2</p>"});
  checker.checkAtStartup();
  ASSERT_EQ(waitForEnd(), Outcome::UnexpectedReply);
  // One message comes from the requested check above and one from this automatic check.
  ASSERT_EQ(dialogs.count(), 2u);
  EXPECT_EQ(dialogs.lastMessage(), "An unexpected error occurred while trying to check for update.");
  EXPECT_EQ(dialogs.shown().back().icon, 1);

  // No start-up check without both options.
  const int asked = server.hits("/zedod.htm");
  for (const char* off : {"CheckUpdate", "DirectConnect"}) {
    // Both options are switched on again in each pass, so that exactly one is off when the check
    // is tried.
    live.set("CheckUpdate", true);
    live.set("DirectConnect", true);
    live.set(off, false);
    checker.checkAtStartup();
    EXPECT_FALSE(checker.isChecking()) << off;
  }
  EXPECT_EQ(server.hits("/zedod.htm"), asked);
}

TEST_F(UpdateCheckerTest, AFailedCheckIsToldOnlyWhenAsked) {
  // The same failure is met twice, silently at start-up and with a message on request, unlike an
  // unreadable page, which is reported in both cases.
  live.set("UpdateServer", "http://" + TestHttpServer::closedHost());
  checker.checkAtStartup();
  ASSERT_EQ(waitForEnd(), Outcome::Unreachable);
  EXPECT_EQ(dialogs.count(), 0u);
  checker.checkForUpdate();
  ASSERT_EQ(waitForEnd(), Outcome::Unreachable);
  EXPECT_EQ(dialogs.lastMessage(), "The update server could not be reached.");
}

TEST_F(UpdateCheckerTest, ItsOwnStatusAndStopEndsItAtOnce) {
  TestHttpServer silent("/silent");
  live.set("UpdateServer", "http://" + silent.host() + "/silent");
  QStringList statuses;
  QObject::connect(&checker, &UpdateChecker::statusChanged,
                   [&](const QString& s) { statuses << s; });

  checker.checkAtStartup();  // automatic: no status
  EXPECT_TRUE(checker.isChecking());
  EXPECT_EQ(checker.status(), "");
  checker.checkForUpdate();  // asked for while it runs: now a manual check
  EXPECT_EQ(checker.status(), "Checking for update");
  QTest::qWait(100);
  // The check is still open after 100 ms, so the end seen below is caused by stop() and not by a
  // reply.
  EXPECT_FALSE(ended);

  QElapsedTimer t;
  t.start();
  checker.stop();
  // The status clears within stop() itself, while the outcome arrives later through the event
  // loop.
  EXPECT_EQ(checker.status(), "");
  ASSERT_EQ(waitForEnd(), Outcome::Stopped);
  // One second is well under the fixture's timeouts of 2000 and 5000 ms, so a check that merely
  // ran out of time would fail here.
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_FALSE(checker.isChecking());
  EXPECT_EQ(dialogs.count(), 0u);
  // The exact list shows that the automatic phase emitted no status and that the end of the check
  // did not clear it a second time.
  EXPECT_EQ(statuses, QStringList({"Checking for update", ""}));
}

}  // namespace
}  // namespace trimora::ui
