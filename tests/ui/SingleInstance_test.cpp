// One program per configuration, however the launches fall: many real
// processes started at the same moment (with the lock where it belongs,
// kept in the private folder, or nowhere), a socket file left by a program
// that ended, a program that cannot listen, and whatever else answers at
// the socket's place.

#include "ui/app/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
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
using std::chrono::milliseconds;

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

// Whether some remark of the launch holds text.
bool remarked(const SingleInstance& launch, const std::string& text) {
  for (const std::string& r : launch.remarks())
    if (r.find(text) != std::string::npos) return true;
  return false;
}

TEST(SingleInstance, LaunchesAtTheSameMomentGiveOneProgramThatGetsEveryPath) {
  testApp();
  platform::TempFolder tmp;
  // Where the lock can be had: a folder in the place of a lock file stands
  // for a folder that cannot be written.
  const struct {
    const char* what;
    bool preferencesLock;
    bool privateLock;
    int rounds;
  } cases[] = {{"the lock in the preferences folder", true, true, 14},
               {"the lock in the private folder", false, true, 6},
               {"no lock at all: the socket decides", false, false, 6}};
  constexpr int kLaunches = 3;
  int n = 0;
  for (const auto& c : cases) {
    for (int round = 0; round < c.rounds; ++round, ++n) {
      SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
      const std::string config = tmp.path() + "config" + std::to_string(n) + "/";
      const std::string own = tmp.path() + "own" + std::to_string(n) + "/";
      const std::string report = tmp.path() + "report" + std::to_string(n) + "/";
      for (const std::string& f : {config, own, report}) ASSERT_TRUE(platform::makeDirectories(f, 0700));
      const InstancePlaces places = instancePlaces(config, own);
      if (!c.preferencesLock) ASSERT_TRUE(platform::makeDirectories(places.locks[0], 0700));
      if (!c.privateLock) ASSERT_TRUE(platform::makeDirectories(places.locks[1], 0700));
      const auto at = std::chrono::duration_cast<milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()) +
                      milliseconds(60);
      std::vector<std::unique_ptr<QProcess>> launches;
      std::vector<std::string> paths;
      for (int i = 0; i < kLaunches; ++i) {
        paths.push_back("/site/page" + std::to_string(i) + ".html");
        auto p = std::make_unique<QProcess>();
        p->start(INSTANCE_LAUNCH,
                 {QString::fromStdString(config), QString::fromStdString(own), QString::number(at.count()),
                  QString::fromStdString(report), QString::fromStdString(paths.back()),
                  QString::number(kLaunches)});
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
  const InstancePlaces places = instancePlaces(tmp.path(), tmp.path());
  leaveStaleSocket(places.socket);

  {
    // A program holds the lock and has not begun to listen yet: the
    // launch waits for it, and leaves the socket file alone.
    platform::FileLock holder(places.locks[0]);
    ASSERT_EQ(holder.tryLock(), platform::FileLock::Attempt::Taken);
    SingleInstance launch(places);
    EXPECT_EQ(launch.start({"/a.html"}, true, milliseconds(300)), Start::NoAnswer);
    EXPECT_FALSE(launch.listening());
    EXPECT_TRUE(platform::exists(places.socket.toStdString()));
  }
  // The holder ended: the next launch is the program.
  SingleInstance first(places);
  ASSERT_EQ(first.start({}), Start::First);
  EXPECT_TRUE(first.listening());
  EXPECT_EQ(first.listenError(), "");
  // A launch that waits for the holder to listen hands over once it does.
  std::vector<std::string> got;
  QObject::connect(&first, &SingleInstance::opened,
                   [&](const std::vector<std::string>& paths) { got = paths; });
  Start second = Start::NoAnswer;
  std::thread launch([&] { second = SingleInstance(places).start({"/b.html"}); });
  const bool arrived = QTest::qWaitFor([&] { return !got.empty(); }, 5000);
  launch.join();
  ASSERT_TRUE(arrived);
  EXPECT_EQ(second, Start::HandedOver);
  EXPECT_EQ(got, std::vector<std::string>{"/b.html"});
}

// The launch that takes the lock is the program: it hands nothing to what
// answers at the socket's place (nothing of this configuration can be
// running there) and listens there itself.
TEST(SingleInstance, TheLockHolderHandsOverToNothingThatAnswersAtItsPlace) {
  testApp();
  platform::TempFolder tmp;
  const InstancePlaces places = instancePlaces(tmp.path() + "config/", tmp.path());
  ASSERT_TRUE(platform::makeDirectories(tmp.path() + "config/", 0700));
  QLocalServer squatter;
  ASSERT_TRUE(squatter.listen(places.socket));
  int knocked = 0;
  QObject::connect(&squatter, &QLocalServer::newConnection, [&] { ++knocked; });

  SingleInstance first(places);
  EXPECT_EQ(first.start({"/a.html"}), Start::First);
  EXPECT_TRUE(first.listening());
  QCoreApplication::processEvents();
  EXPECT_EQ(knocked, 0);
  // Later launches reach the program, not the squatter.
  bool got = false;
  QObject::connect(&first, &SingleInstance::opened, [&] { got = true; });
  Start second = Start::NoAnswer;
  std::thread launch([&] { second = SingleInstance(places).start({"/b.html"}); });
  const bool arrived = QTest::qWaitFor([&] { return got; }, 5000);
  launch.join();
  ASSERT_TRUE(arrived);
  EXPECT_EQ(second, Start::HandedOver);
  EXPECT_EQ(knocked, 0);
}

// A program that cannot listen says so and runs; a later launch learns it
// from the lock file's note and ends at once, never waiting for an answer
// that cannot come.
TEST(SingleInstance, AProgramThatCannotListenIsSaidAtOnce) {
  testApp();
  platform::TempFolder tmp;
  const InstancePlaces places = instancePlaces(tmp.path(), tmp.path());
  ASSERT_TRUE(platform::makeDirectories(places.socket.toStdString(), 0700));  // in the socket's place

  SingleInstance first(places);
  ASSERT_EQ(first.start({}), Start::First);
  EXPECT_FALSE(first.listening());
  EXPECT_NE(first.listenError().find(places.socket.toStdString()), std::string::npos) << first.listenError();
  EXPECT_TRUE(remarked(first, "Later starts of Trimora cannot reach this one"));

  Start second = Start::First;
  std::vector<std::string> said;
  const auto began = std::chrono::steady_clock::now();
  std::thread launch([&] {
    SingleInstance l(places);
    second = l.start({"/b.html"});
    said = l.remarks();
  });
  launch.join();
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
  EXPECT_EQ(second, Start::Unreachable);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("Trimora is running already but cannot be reached"), std::string::npos) << said[0];
}

// Whatever lies where the note says the program listens, a launch hands
// nothing to a program of another user (the kernel names the listener's
// user). Needs the right to be another user.
TEST(SingleInstance, NothingIsHandedToAnotherUsersProgram) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to listen as another user";
  testApp();
  platform::TempFolder tmp;
  const InstancePlaces places = instancePlaces(tmp.path(), tmp.path());
  // Another user's program at the socket's place: bound there, then
  // listening as user 65534; it reports what reached it.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const QByteArray name = places.socket.toLocal8Bit();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::copy(name.begin(), name.end(), address.sun_path);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::setgid(65534) != 0 || ::setuid(65534) != 0 || ::listen(fd, 1) != 0)
      ::_exit(2);
    (void)::write(pipeFds[1], "L", 1);
    ::alarm(10);
    const int peer = ::accept(fd, nullptr, nullptr);
    char buf[256];
    const ssize_t got = peer < 0 ? -1 : ::read(peer, buf, sizeof buf);
    (void)::write(pipeFds[1], got > 0 ? "B" : "0", 1);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  char ready = 0;
  ASSERT_EQ(::read(pipeFds[0], &ready, 1), 1);
  ASSERT_EQ(ready, 'L');
  // The program of this configuration holds the lock and says it listens there.
  platform::FileLock holder(places.locks[0]);
  ASSERT_EQ(holder.tryLock(), platform::FileLock::Attempt::Taken);
  ASSERT_TRUE(holder.setNote("socket " + places.socket.toStdString() + "\n"));

  SingleInstance launch(places);
  EXPECT_EQ(launch.start({"/secret.html"}, true, milliseconds(2000)), Start::Refused);
  EXPECT_TRUE(remarked(launch, "is another user's: nothing was handed to it"));
  char received = 0;
  EXPECT_EQ(::read(pipeFds[0], &received, 1), 1);
  EXPECT_EQ(received, '0') << "bytes reached the other user's program";
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
}

}  // namespace
}  // namespace trimora::ui
