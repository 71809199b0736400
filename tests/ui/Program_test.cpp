// Starts the real program with its own configuration folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QStringList>
#include <QProcessEnvironment>
#include <QThread>
#include <QElapsedTimer>

#include <optional>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "ui/app/SingleInstance.h"

namespace trimora {

namespace {
// The program's configuration, data and socket under home (a private
// folder; the socket in runtime instead when given, none: unset); no
// window system at all when windows is false.
QProcessEnvironment environmentIn(const std::string& home, bool windows = true,
                                  std::optional<std::string> runtime = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", QString::fromStdString(home));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(home));
  env.insert("XDG_DATA_HOME", QString::fromStdString(home + "data/"));
  env.remove("XDG_CACHE_HOME");
  if (!runtime) env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home));
  else if (runtime->empty()) env.remove("XDG_RUNTIME_DIR");
  else env.insert("XDG_RUNTIME_DIR", QString::fromStdString(*runtime));
  if (windows) {
    env.insert("QT_QPA_PLATFORM", "offscreen");
  } else {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
  }
  return env;
}

// Runs the program with its configuration and data under home.
int runProgram(const std::string& home, QString* output,
               const QStringList& args = {"--quit-after-start"}, bool windows = true) {
  QProcess p;
  p.setProcessEnvironment(environmentIn(home, windows));
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(TRIMORA_PROGRAM, args);
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  *output = QString::fromLocal8Bit(p.readAll());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

// A preferences file under home naming a web folder "site" and an output
// folder "output" there (all three folders made), with more keys of its
// General Preferences after those two; returns what it holds before its
// last line end.
std::string storeSetUp(const std::string& home, const std::string& moreGeneral = "") {
  EXPECT_TRUE(platform::makeDirectories(home + "site"));
  EXPECT_TRUE(platform::makeDirectories(home + "output"));
  EXPECT_TRUE(platform::makeDirectories(home + "Trimora"));
  const std::string stored =
      "This file has been created by Trimora from Velmark Software.\n \n"
      "[General Preferences]\nCurrent Web Folder Path=" + home + "site/\n"
      "Rerozovar Output Path=" + home + "output/\n" + moreGeneral;
  EXPECT_TRUE(platform::writeFileAtomic(home + "Trimora/Trimora Preferences", stored + "\n"));
  return stored;
}
}  // namespace

// A logout's SIGTERM quits as Quit does: the program ends normally and its
// preferences file is written, with what the start-up marked in it.
TEST(Program, SigtermQuitsAsQuitDoesAndWritesThePreferences) {
  platform::TempFolder home;
  const std::string folder = home.path() + "Trimora/";
  storeSetUp(home.path());

  QProcess p;
  p.setProcessEnvironment(environmentIn(home.path()));
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(TRIMORA_PROGRAM, {});
  ASSERT_TRUE(p.waitForStarted(10000));
  // Up once its start-up has made the log folder (it then marks the
  // preferences before the next event).
  bool up = false;
  for (int i = 0; i < 300 && !up; ++i) {
    p.waitForFinished(50);
    up = platform::isDirectory(home.path() + "data/Trimora/Trimora Logs");
  }
  ASSERT_TRUE(up) << QString::fromLocal8Bit(p.readAll()).toStdString();
  p.terminate();  // SIGTERM
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << QString::fromLocal8Bit(p.readAll()).toStdString();
  EXPECT_EQ(p.exitCode(), 0);
  std::string written;
  ASSERT_TRUE(platform::readFile(folder + "Trimora Preferences", written));
  EXPECT_NE(written.find("[Starting Up]\nFirst Run 8=false\n"), std::string::npos) << written;
}

// The sockets in folder.
std::vector<std::string> socketsIn(const std::string& folder) {
  std::vector<std::string> names, sockets;
  (void)platform::listDirectory(folder, names);
  for (const std::string& name : names) {
    struct stat st {};
    if (::lstat((folder + name).c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) sockets.push_back(name);
  }
  return sockets;
}

// Two starts on one configuration, at the same moment or 50 ms apart: one
// program runs on and optimizes both starts' pages, the other start hands
// its page over and ends. The socket lies in a folder of the user's own
// only: $XDG_RUNTIME_DIR when it is one, else the cache folder, never a
// folder that others may write into (as /tmp, or $XDG_RUNTIME_DIR pointed
// at it). Where no lock file can be made in the preferences folder, the
// lock is kept beside the socket, and it is said.
TEST(Program, TwoStartsGiveOneProgram) {
  enum class Runtime { Private, Unset, Shared };
  const struct {
    const char* what;
    int gapMs;
    Runtime runtime;
    bool preferencesLock;
  } cases[] = {
      {"at the same moment", 0, Runtime::Private, true},
      {"50 ms apart, $XDG_RUNTIME_DIR open to all", 50, Runtime::Shared, true},
      {"at the same moment, no $XDG_RUNTIME_DIR, no lock file in the preferences folder", 0,
       Runtime::Unset, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::TempFolder home;
    const std::string site = home.path() + "site/", out = home.path() + "output/";
    const std::string shared = home.path() + "shared/", cache = home.path() + ".cache/Trimora/";
    storeSetUp(home.path());
    ASSERT_TRUE(platform::makeDirectories(shared, 0700));
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    if (!c.preferencesLock) ASSERT_TRUE(platform::makeDirectories(home.path() + "Trimora/.trimora.lock"));
    for (const char* page : {"a.html", "b.html"})
      ASSERT_TRUE(platform::writeFileAtomic(site + page, "<p>page</p>   <!-- note -->\n"));

    QProcess a, b;
    for (QProcess* p : {&a, &b}) {
      QProcessEnvironment env =
          environmentIn(home.path(), true,
                        c.runtime == Runtime::Private ? std::nullopt
                        : c.runtime == Runtime::Shared ? std::optional<std::string>(shared)
                                                       : std::optional<std::string>(""));
      env.insert("TMPDIR", QString::fromStdString(shared));
      p->setProcessEnvironment(env);
      p->setProcessChannelMode(QProcess::MergedChannels);
    }
    a.start(TRIMORA_PROGRAM, {QString::fromStdString(site + "a.html")});
    if (c.gapMs) QThread::msleep(c.gapMs);
    b.start(TRIMORA_PROGRAM, {QString::fromStdString(site + "b.html")});
    ASSERT_TRUE(a.waitForStarted(10000));
    ASSERT_TRUE(b.waitForStarted(10000));

    // One of them hands over and ends at once, with success.
    QProcess* ended = nullptr;
    for (int i = 0; i < 200 && !ended; ++i) {
      if (a.waitForFinished(10)) ended = &a;
      else if (b.waitForFinished(10)) ended = &b;
    }
    ASSERT_TRUE(ended) << "both run on";
    QProcess* running = ended == &a ? &b : &a;
    EXPECT_EQ(ended->exitStatus(), QProcess::NormalExit);
    const std::string endedSaid = ended->readAll().toStdString();
    EXPECT_EQ(ended->exitCode(), 0) << endedSaid;
    // The other optimizes both pages.
    bool both = false;
    for (int i = 0; i < 400 && !both; ++i) {
      running->waitForFinished(25);
      both = platform::exists(out + "site/a.html") && platform::exists(out + "site/b.html");
    }
    EXPECT_TRUE(both);
    EXPECT_EQ(running->state(), QProcess::Running);
    EXPECT_EQ(socketsIn(c.runtime == Runtime::Private ? home.path() : cache).size(), 1u);
    EXPECT_EQ(socketsIn(shared), std::vector<std::string>());
    running->terminate();
    ASSERT_TRUE(running->waitForFinished(30000));
    EXPECT_EQ(running->exitCode(), 0);
    const std::string runningSaid = running->readAll().toStdString();
    if (!c.preferencesLock)
      EXPECT_NE(runningSaid.find("the lock is kept in " + cache), std::string::npos) << runningSaid;
  }
}

// A program that cannot listen for later starts says so, on its error
// output and in its window; a later start says that it cannot reach it and
// ends at once, with failure, instead of waiting for an answer.
TEST(Program, AStartThatCannotReachTheRunningProgramSaysSoAtOnce) {
  platform::TempFolder home;
  storeSetUp(home.path());
  ASSERT_TRUE(platform::writeFileAtomic(home.path() + "site/a.html", "<p>page</p>\n"));
  const ui::InstancePlaces places = ui::instancePlaces(home.path() + "Trimora/", home.path());
  ASSERT_TRUE(platform::makeDirectories(places.socket.toStdString()));  // in the socket's place

  QProcess first;
  first.setProcessEnvironment(environmentIn(home.path()));
  first.setProcessChannelMode(QProcess::MergedChannels);
  first.start(TRIMORA_PROGRAM, {});
  ASSERT_TRUE(first.waitForStarted(10000));
  QString firstSaid;
  for (int i = 0; i < 300 && !firstSaid.contains("cannot reach this one"); ++i) {
    first.waitForReadyRead(50);
    firstSaid += QString::fromLocal8Bit(first.readAll());
  }
  EXPECT_TRUE(firstSaid.contains("trimora: Later starts of Trimora cannot reach this one: " + places.socket))
      << firstSaid.toStdString();

  QString secondSaid;
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(runProgram(home.path(), &secondSaid, {QString::fromStdString(home.path() + "site/a.html")}), 1);
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_TRUE(secondSaid.contains("trimora: Trimora is running already but cannot be reached"))
      << secondSaid.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
  first.terminate();
  ASSERT_TRUE(first.waitForFinished(30000));
}

// A path that does not exist is named on the error output. Asked for
// nothing else, the start fails, and makes nothing; beside a path that
// exists, the program starts.
TEST(Program, APathThatDoesNotExistIsNamed) {
  platform::TempFolder home;
  const std::string missing = home.path() + "site/gone.html";
  const std::string said = "trimora: cannot find \"" + missing + "\": No such file or directory\n";
  QString out;
  EXPECT_EQ(runProgram(home.path(), &out, {QString::fromStdString(missing)}), 1) << out.toStdString();
  EXPECT_TRUE(out.contains(QString::fromStdString(said))) << out.toStdString();
  EXPECT_FALSE(platform::exists(home.path() + "Trimora"));

  ASSERT_TRUE(platform::makeDirectories(home.path() + "site"));
  ASSERT_TRUE(platform::writeFileAtomic(home.path() + "site/here.html", "<p>here</p>\n"));
  EXPECT_EQ(runProgram(home.path(), &out,
                       {"--quit-after-start", QString::fromStdString(home.path() + "site/here.html"),
                        QString::fromStdString(missing)}),
            0)
      << out.toStdString();
  EXPECT_TRUE(out.contains(QString::fromStdString(said))) << out.toStdString();
}

TEST(Program, StartsCreatesItsFilesAndQuits) {
  platform::TempFolder home;
  const std::string folder = home.path() + "Trimora/";
  QString out;
  ASSERT_EQ(runProgram(home.path(), &out), 0) << out.toStdString();

  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The logs are data, kept apart from the preferences.
  EXPECT_TRUE(platform::isDirectory(home.path() + "data/Trimora/Trimora Logs"));
  EXPECT_FALSE(platform::exists(folder + "Trimora Logs"));
  std::string first;
  ASSERT_TRUE(platform::readFile(folder + "Trimora Preferences", first));
  EXPECT_EQ(first.substr(0, first.find('\n')),
            "This file has been created by Trimora from Velmark Software.");

  ASSERT_EQ(runProgram(home.path(), &out), 0) << out.toStdString();
  std::string second;
  ASSERT_TRUE(platform::readFile(folder + "Trimora Preferences", second));
  EXPECT_EQ(second, first);

  // A file written by an earlier version keeps its keys through a start
  // (its window opens on the web folder); this version marks that it has
  // read the file once, and then leaves it as it is.
  const std::string storedBody = storeSetUp(home.path());
  ASSERT_EQ(runProgram(home.path(), &out), 0) << out.toStdString();
  std::string third;
  ASSERT_TRUE(platform::readFile(folder + "Trimora Preferences", third));
  EXPECT_EQ(third.substr(0, storedBody.size()), storedBody);
  EXPECT_NE(third.find("[Starting Up]\nFirst Run 8=false\n"), std::string::npos);
  ASSERT_EQ(runProgram(home.path(), &out), 0) << out.toStdString();
  std::string fourth;
  ASSERT_TRUE(platform::readFile(folder + "Trimora Preferences", fourth));
  EXPECT_EQ(fourth, third);
}

// An earlier version's logs beside the preferences: the first start moves
// them to the data folder, and a run's later rows would go there.
TEST(Program, MovesAnEarlierVersionsLogsToTheDataFolder) {
  platform::TempFolder home;
  ASSERT_TRUE(platform::makeDirectories(home.path() + "Trimora/Trimora Logs", 0700));
  ASSERT_TRUE(platform::writeFileAtomic(home.path() + "Trimora/Trimora Logs/TagCheckerLog", "rows\n"));
  QString out;
  ASSERT_EQ(runProgram(home.path(), &out), 0) << out.toStdString();
  std::string moved;
  EXPECT_TRUE(platform::readFile(home.path() + "data/Trimora/Trimora Logs/TagCheckerLog", moved));
  EXPECT_EQ(moved, "rows\n");
  EXPECT_FALSE(platform::exists(home.path() + "Trimora/Trimora Logs"));
  EXPECT_TRUE(platform::isRegularFile(home.path() + "Trimora/Trimora Preferences"));
}

TEST(Program, AnswersItsOptionsWithoutOpeningAWindow) {
  platform::TempFolder home;
  struct Case {
    QStringList args;
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: trimora [OPTION]..."},
      {{"--version"}, 0, "Trimora 5.13\n"},
      {{"site", "--bogus"}, 2, "trimora: unknown option \"--bogus\"\n"},
  };
  // None of them needs a display; the refusal is the same with one.
  for (const bool windows : {false, true}) {
    for (const Case& c : cases) {
      QString out;
      EXPECT_EQ(runProgram(home.path(), &out, c.args, windows), c.exitCode) << out.toStdString();
      EXPECT_TRUE(out.contains(QString::fromUtf8(c.says))) << out.toStdString();
    }
  }
  // Nothing was made: no configuration, no data.
  EXPECT_FALSE(platform::exists(home.path() + "Trimora"));
  EXPECT_FALSE(platform::exists(home.path() + "data"));

  // The toolkit's own options are the toolkit's: the program starts.
  QString out;
  EXPECT_EQ(runProgram(home.path(), &out, {"-platform", "offscreen", "--quit-after-start"}, false), 0)
      << out.toStdString();
}

// The folder scope is stored under the caption it has: "Fo&lder" while the
// advanced settings are hidden, "Fo&lder -" while they are shown. A start
// reads its own caption's key first, and the quit writes it back there,
// leaving the other caption's key as it was.
TEST(Program, TheFolderScopeIsStoredUnderItsCaption) {
  const struct {
    const char* advanced;
    const char* own;
    const char* other;
  } cases[] = {{"false", "Fo&lder", "Fo&lder -"}, {"true", "Fo&lder -", "Fo&lder"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.own);
    platform::TempFolder home;
    const std::string folder = home.path() + "Trimora/";
    // The file scope on too: the folder scope's own key decides which one comes up.
    storeSetUp(home.path(), "ShowAdvancedPrefs=" + std::string(c.advanced) + "\nF&ile=true\n" +
                                c.own + "=true\n" + c.other + "=false\nEntire &Web Folder=false\n");
    QString out;
    ASSERT_EQ(runProgram(home.path(), &out), 0) << out.toStdString();
    std::string written;
    ASSERT_TRUE(platform::readFile(folder + "Trimora Preferences", written));
    EXPECT_NE(written.find("\nF&ile=false\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\n" + std::string(c.own) + "=true\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\n" + std::string(c.other) + "=false\n"), std::string::npos) << written;
  }
}

}  // namespace trimora
