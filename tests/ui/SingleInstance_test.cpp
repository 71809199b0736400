// One program per configuration, however the launches fall: many real
// processes started at the same moment, a socket file left by a program
// that ended, and one that still answers.

#include "ui/app/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalServer>
#include <QProcess>
#include <QTest>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "ui/TestApp.h"

namespace trimora::ui {
namespace {

using Start = SingleInstance::Start;

// The lines of each report file whose name starts with kind.
std::vector<std::vector<std::string>> reports(const std::string& folder, const std::string& kind) {
  std::vector<std::string> names;
  (void)platform::listDirectory(folder, names);
  std::vector<std::vector<std::string>> out;
  for (const std::string& name : names) {
    if (name.rfind(kind + "-", 0) != 0) continue;
    std::string text;
    (void)platform::readFile(folder + name, text);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(text.substr(at, end - at));
    std::sort(lines.begin(), lines.end());
    out.push_back(std::move(lines));
  }
  return out;
}

TEST(SingleInstance, LaunchesAtTheSameMomentGiveOneProgramThatGetsEveryPath) {
  testApp();
  platform::TempFolder tmp;
  constexpr int kLaunches = 3;
  constexpr int kRounds = 25;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string config = tmp.path() + "config" + std::to_string(round) + "/";
    const std::string report = tmp.path() + "report" + std::to_string(round) + "/";
    ASSERT_TRUE(platform::makeDirectories(config, 0700));
    ASSERT_TRUE(platform::makeDirectories(report, 0700));
    const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch()) +
                    std::chrono::milliseconds(60);
    std::vector<std::unique_ptr<QProcess>> launches;
    std::vector<std::string> paths;
    for (int i = 0; i < kLaunches; ++i) {
      paths.push_back("/site/page" + std::to_string(i) + ".html");
      auto p = std::make_unique<QProcess>();
      p->start(INSTANCE_LAUNCH, {QString::fromStdString(config), QString::number(at.count()),
                                 QString::fromStdString(report),
                                 QString::fromStdString(paths.back()), QString::number(kLaunches)});
      launches.push_back(std::move(p));
    }
    for (auto& p : launches) {
      ASSERT_TRUE(p->waitForFinished(15000));
      EXPECT_EQ(p->exitCode(), 0);
    }
    const auto firsts = reports(report, "first");
    ASSERT_EQ(firsts.size(), 1u) << "programs on one configuration";
    EXPECT_EQ(firsts[0], paths);
    EXPECT_EQ(reports(report, "handed").size(), static_cast<std::size_t>(kLaunches - 1));
  }
}

// A socket file that no program listens on any more.
void leaveStaleSocket(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = path.toLocal8Bit();
  ASSERT_LT(static_cast<std::size_t>(name.size()), sizeof address.sun_path);
  std::copy(name.begin(), name.end(), address.sun_path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

TEST(SingleInstance, OnlyTheLockHolderReplacesASocketThatNobodyAnswersOn) {
  testApp();
  platform::TempFolder tmp;
  const QString socket = QString::fromStdString(tmp.path() + "s.socket");
  const std::string lock = instanceLockPath(tmp.path());
  leaveStaleSocket(socket);

  {
    // A program holds the lock and has not begun to listen: the launch
    // waits for it, and leaves the socket file alone.
    platform::FileLock holder(lock);
    ASSERT_EQ(holder.tryLock(), platform::FileLock::Attempt::Taken);
    SingleInstance launch(socket, lock);
    EXPECT_EQ(launch.start({"/a.html"}, true, std::chrono::milliseconds(300)), Start::NoAnswer);
    EXPECT_FALSE(launch.listening());
    EXPECT_TRUE(platform::exists(socket.toStdString()));
  }
  // The holder ended: the next launch is the program.
  SingleInstance first(socket, lock);
  ASSERT_EQ(first.start({}), Start::First);
  EXPECT_TRUE(first.listening());
  // A launch that waits for the holder to listen hands over once it does.
  std::vector<std::string> got;
  QObject::connect(&first, &SingleInstance::opened,
                   [&](const std::vector<std::string>& paths) { got = paths; });
  Start second = Start::NoAnswer;
  std::thread launch([&] { second = SingleInstance(socket, lock).start({"/b.html"}); });
  const bool arrived = QTest::qWaitFor([&] { return !got.empty(); }, 5000);
  launch.join();
  ASSERT_TRUE(arrived);
  EXPECT_EQ(second, Start::HandedOver);
  EXPECT_EQ(got, std::vector<std::string>{"/b.html"});
}

TEST(SingleInstance, AProgramThatAnswersWithoutTheLockKeepsItsSocket) {
  testApp();
  platform::TempFolder tmp;
  const QString socket = QString::fromStdString(tmp.path() + "s.socket");
  // One that keeps its lock elsewhere (as a version that kept none).
  SingleInstance running(socket, instanceLockPath(tmp.path() + "elsewhere/"));
  ASSERT_EQ(running.start({}), Start::First);
  ASSERT_TRUE(running.listening());
  bool got = false;
  QObject::connect(&running, &SingleInstance::opened, [&] { got = true; });

  Start launch = Start::First;
  std::thread t([&] { launch = SingleInstance(socket, instanceLockPath(tmp.path())).start({"/a.html"}); });
  const bool arrived = QTest::qWaitFor([&] { return got; }, 5000);
  t.join();
  ASSERT_TRUE(arrived);
  EXPECT_EQ(launch, Start::HandedOver);
  EXPECT_TRUE(running.listening());
}

}  // namespace
}  // namespace trimora::ui
