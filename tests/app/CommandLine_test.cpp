#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace trimora {

namespace {
using Action = CommandLine::Action;
using Args = std::vector<std::string>;
}  // namespace

TEST(CommandLine, PathsOptionsAndTheirOrder) {
  struct Case {
    Args args;
    Action action;
    Args paths;
    bool quitAfterStart = false;
  };
  const Case cases[] = {
      {{}, Action::Run, {}},
      // Relative paths from the working folder, folded as written; the
      // bytes of a name that is not UTF-8 stay as they are.
      {{"site/caf\xe9.html", "./a/../b/", "/abs//x"},
       Action::Run,
       {"/work/site/caf\xe9.html", "/work/b", "/abs/x"}},
      {{"--quit-after-start", "page.html"}, Action::Run, {"/work/page.html"}, true},
      // After "--" everything is a path, "--help" too.
      {{"--", "--help", "-x"}, Action::Run, {"/work/--help", "/work/-x"}},
      {{"-"}, Action::Run, {"/work/-"}},
      // Help and version answer whatever else was typed.
      {{"page.html", "--bogus", "--help"}, Action::Help, {}},
      {{"-h"}, Action::Help, {}},
      {{"--version", "page.html"}, Action::Version, {}},
      {{"--version", "--help"}, Action::Help, {}},
      {{"page.html", "--bogus"}, Action::Refused, {}},
      {{"-platform"}, Action::Refused, {}},
  };
  for (const Case& c : cases) {
    const CommandLine line = parseCommandLine(c.args, "/work");
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.paths, c.paths);
    EXPECT_EQ(line.quitAfterStart, c.quitAfterStart);
  }
  EXPECT_EQ(parseCommandLine({"--bogus"}, "/").error, "unknown option \"--bogus\"");
  EXPECT_EQ(versionText(), "Trimora 5.13\n");
  EXPECT_NE(usage().find("--version"), std::string::npos);
}

// An unknown option is refused before the window system is asked for,
// unless the toolkit may take it (it then judges the rest itself).
TEST(CommandLine, OptionsTheToolkitMayTake) {
  const std::pair<Args, bool> cases[] = {
      {{"--bogus"}, false},
      {{"page.html", "-x"}, false},
      {{"-platform", "offscreen"}, true},
      {{"--style=fusion", "--bogus"}, true},
      {{"-stylesheet=a.qss"}, true},
      {{"--", "-platform"}, false},
      {{"-"}, false},
  };
  for (const auto& [args, toolkit] : cases) {
    SCOPED_TRACE(args.front());
    EXPECT_EQ(mayHoldToolkitOption(args), toolkit);
  }
}

}  // namespace trimora
