// Starts the real program with its own configuration folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QStringList>
#include <QProcessEnvironment>

#include "platform/Files.h"
#include "platform/Folders.h"

namespace trimora {

namespace {
// Runs the program with its configuration and data under home; no
// window system at all when windows is false.
int runProgram(const std::string& home, QString* output,
               const QStringList& args = {"--quit-after-start"}, bool windows = true) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", QString::fromStdString(home));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(home));
  env.insert("XDG_DATA_HOME", QString::fromStdString(home + "data/"));
  if (windows) {
    env.insert("QT_QPA_PLATFORM", "offscreen");
  } else {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
  }
  p.setProcessEnvironment(env);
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
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.path()));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.path()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(TRIMORA_PROGRAM, {});
  ASSERT_TRUE(p.waitForStarted(10000));
  // Up once it listens for a second start: its socket is there.
  bool listening = false;
  for (int i = 0; i < 300 && !listening; ++i) {
    p.waitForFinished(50);
    std::vector<std::string> names;
    (void)platform::listDirectory(home.path(), names);
    for (const std::string& name : names)
      if (name.rfind("trimora-", 0) == 0) listening = true;
  }
  ASSERT_TRUE(listening) << QString::fromLocal8Bit(p.readAll()).toStdString();
  p.terminate();  // SIGTERM
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << QString::fromLocal8Bit(p.readAll()).toStdString();
  EXPECT_EQ(p.exitCode(), 0);
  std::string written;
  ASSERT_TRUE(platform::readFile(folder + "Trimora Preferences", written));
  EXPECT_NE(written.find("[Starting Up]\nFirst Run 8=false\n"), std::string::npos) << written;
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
