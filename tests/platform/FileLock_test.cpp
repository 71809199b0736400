#include "platform/FileLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "platform/Files.h"
#include "platform/Folders.h"

extern char** environ;

namespace trimora::platform {
namespace {

using Attempt = FileLock::Attempt;

TEST(FileLock, OneHolderAtATimeAndAProgramItStartsDoesNotKeepIt) {
  TempFolder tmp;
  const std::string path = tmp.path() + "lock";
  std::optional<FileLock> first(std::in_place, path);
  ASSERT_EQ(first->tryLock(), Attempt::Taken);
  EXPECT_EQ(first->tryLock(), Attempt::Taken);  // held already
  FileLock second(path);
  EXPECT_EQ(second.tryLock(), Attempt::HeldElsewhere);

  // A program started while the lock is held (a text editor) runs on
  // after the holder has ended: the lock goes with the holder all the same.
  char sleepName[] = "sleep", seconds[] = "30";
  char* argv[] = {sleepName, seconds, nullptr};
  pid_t child = 0;
  ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
  first.reset();
  EXPECT_EQ(second.tryLock(), Attempt::Taken);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

TEST(FileLock, NeverFollowsALinkNorMakesAFileWhereNoneCanBe) {
  TempFolder tmp;
  ASSERT_EQ(::symlink((tmp.path() + "elsewhere").c_str(), (tmp.path() + "link").c_str()), 0);
  FileLock link(tmp.path() + "link");
  EXPECT_EQ(link.tryLock(), Attempt::Failed);
  EXPECT_FALSE(exists(tmp.path() + "elsewhere"));
  FileLock nowhere(tmp.path() + "no/such/folder/lock");
  EXPECT_EQ(nowhere.tryLock(), Attempt::Failed);
  EXPECT_FALSE(nowhere.error().empty());
}

}  // namespace
}  // namespace trimora::platform
