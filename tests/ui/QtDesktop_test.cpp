// The desktop's text editor, really started: the desktop's answer for
// plain text found, its entry run, and the log's path handed over as one
// argument that no shell ever reads.

#include "ui/app/QtDesktop.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>

#include <map>
#include <optional>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "ui/TestApp.h"

namespace trimora::ui {
namespace {

// Sets variables for the test's time and puts them back afterwards.
struct Variables {
  std::map<std::string, std::optional<std::string>> saved;
  void set(const char* name, const std::string& value) {
    if (!saved.count(name)) {
      const char* v = std::getenv(name);
      saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    ::setenv(name, value.c_str(), 1);
  }
  void unset(const char* name) {
    set(name, "");
    ::unsetenv(name);
  }
  ~Variables() {
    for (const auto& [name, value] : saved) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
};

void script(const std::string& path, const std::string& body) {
  ASSERT_TRUE(platform::writeFileAtomic(path, "#!/bin/sh\n" + body));
  ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

TEST(QtDesktop, TheLogOpensInTheDesktopsTextEditor) {
  testApp();
  platform::TempFolder tmp;
  const std::string& root = tmp.path();
  ASSERT_TRUE(platform::makeDirectories(root + "bin"));
  ASSERT_TRUE(platform::makeDirectories(root + "data/applications"));
  ASSERT_TRUE(platform::makeDirectories(root + "Trimora Logs"));
  script(root + "bin/xdg-mime", "[ \"$*\" = 'query default text/plain' ] && echo recorder.desktop\n");
  script(root + "bin/record", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + root + "args.new\"\n"
                              "mv \"" + root + "args.new\" \"" + root + "args\"\n");
  ASSERT_TRUE(platform::writeFileAtomic(root + "data/applications/recorder.desktop",
                                        "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + root +
                                            "bin/record %F\n"));
  // Were it read by a shell, the name would make a file where the editor
  // runs: the test's own folder for the time being.
  const std::string log = root + "Trimora Logs/$(touch pwned); 'x\"y`z'";
  ASSERT_TRUE(platform::writeFileAtomic(log, "rows\n"));

  Variables v;
  v.set("PATH", root + "bin:/usr/bin:/bin");
  v.set("HOME", root + "home");
  v.set("XDG_DATA_HOME", root + "data");
  v.set("XDG_DATA_DIRS", root + "none");
  v.set("XDG_CONFIG_HOME", root + "config");
  v.set("XDG_CONFIG_DIRS", root + "none");
  v.unset("VISUAL");
  v.unset("EDITOR");
  v.unset("TERMINAL");

  char* was = ::getcwd(nullptr, 0);
  ASSERT_EQ(::chdir(root.c_str()), 0);
  struct Back {
    char* to;
    ~Back() {
      if (::chdir(to) != 0) ADD_FAILURE() << "could not go back to " << to;
      std::free(to);
    }
  } back{was};

  QtDesktop desktop;
  ASSERT_TRUE(desktop.openTextFile(log));
  ASSERT_TRUE(QTest::qWaitFor([&] { return platform::exists(root + "args"); }, 10000));
  std::string args;
  ASSERT_TRUE(platform::readFile(root + "args", args));
  EXPECT_EQ(args, log + "\n");
  EXPECT_FALSE(platform::exists(root + "pwned"));

  // The desktop's editor ends at once with failure (it finds no display):
  // the next one the desktop knows for plain text gets the log.
  ASSERT_EQ(::unlink((root + "args").c_str()), 0);
  script(root + "bin/xdg-mime", "[ \"$*\" = 'query default text/plain' ] && echo broken.desktop\n");
  script(root + "bin/fail", "exit 1\n");
  ASSERT_TRUE(platform::writeFileAtomic(root + "data/applications/broken.desktop",
                                        "[Desktop Entry]\nType=Application\nName=Broken\nExec=" + root +
                                            "bin/fail %F\n"));
  ASSERT_TRUE(platform::writeFileAtomic(root + "data/applications/mimeinfo.cache",
                                        "[MIME Cache]\ntext/plain=broken.desktop;recorder.desktop;\n"));
  ASSERT_TRUE(desktop.openTextFile(log));
  ASSERT_TRUE(QTest::qWaitFor([&] { return platform::exists(root + "args"); }, 10000));
  ASSERT_TRUE(platform::readFile(root + "args", args));
  EXPECT_EQ(args, log + "\n");

  // No editor anywhere: said so, nothing started.
  script(root + "bin/xdg-mime", "exit 1\n");
  ASSERT_EQ(::unlink((root + "data/applications/mimeinfo.cache").c_str()), 0);
  ASSERT_EQ(::unlink((root + "data/applications/recorder.desktop").c_str()), 0);
  ASSERT_EQ(::unlink((root + "data/applications/broken.desktop").c_str()), 0);
  v.set("PATH", root + "bin");
  EXPECT_FALSE(desktop.openTextFile(log));
}

}  // namespace
}  // namespace trimora::ui
