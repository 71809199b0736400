// Starts the real program with its own configuration folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "platform/Files.h"
#include "platform/Folders.h"

namespace trimora {

namespace {
int runProgram(const std::string& configHome, QString* output) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(configHome));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(TRIMORA_PROGRAM, {"--quit-after-start"});
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  *output = QString::fromLocal8Bit(p.readAll());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}
}  // namespace

// A logout's SIGTERM quits as Quit does: the program ends normally and its
// preferences file is written, with what the start-up marked in it.
TEST(Program, SigtermQuitsAsQuitDoesAndWritesThePreferences) {
  platform::TempFolder home;
  const std::string folder = home.path() + "Trimora/";
  ASSERT_TRUE(platform::makeDirectories(home.path() + "site"));
  ASSERT_TRUE(platform::makeDirectories(home.path() + "output"));
  ASSERT_TRUE(platform::makeDirectories(folder));
  const std::string stored =
      "This file has been created by Trimora from Velmark Software.\n \n"
      "[General Preferences]\nCurrent Web Folder Path=" + home.path() + "site/\n"
      "Rerozovar Output Path=" + home.path() + "output/\n";
  ASSERT_TRUE(platform::writeFileAtomic(folder + "Trimora Preferences", stored + "\n"));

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
  EXPECT_TRUE(platform::isDirectory(folder + "Trimora Logs"));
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
  ASSERT_TRUE(platform::makeDirectories(home.path() + "site"));
  ASSERT_TRUE(platform::makeDirectories(home.path() + "output"));
  const std::string storedBody =
      "This file has been created by Trimora from Velmark Software.\n \n"
      "[General Preferences]\nCurrent Web Folder Path=" + home.path() + "site/\n"
      "Rerozovar Output Path=" + home.path() + "output/\n";
  ASSERT_TRUE(platform::writeFileAtomic(folder + "Trimora Preferences", storedBody + "\n"));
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

}  // namespace trimora
