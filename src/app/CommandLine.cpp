/*
 * Turns the program's arguments into a CommandLine and supplies the texts for help, version and
 * paths that cannot be found. The parser goes through the arguments twice, first for a request for
 * help or version, then for options and paths. It refuses unknown options but does not report
 * absent files; missingPaths and missingPathText do that from the paths it returned.
 */
#include "app/CommandLine.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <array>
#include <string_view>

#include "app/AppState.h"
#include "platform/Paths.h"

namespace trimora {

namespace {
constexpr std::string_view kQuitAfterStart = "--quit-after-start";
// The options QApplication and its window-system plugins take out of argv.
constexpr std::array<std::string_view, 25> kToolkitOptions = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "reverse", "session", "display", "name", "geometry",
    "title", "icon", "style", "stylesheet", "widgetcount", "nograb", "dograb", "visual",
    "sync", "qmljsdebugger", "testability", "qwindowscreen", "fn"};
}  // namespace

// Compares names only: one or two leading dashes and everything from "=" on are cut off, so
// "--style=fusion" and "-style" both look up "style".
bool mayHoldToolkitOption(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg.size() < 2 || arg.front() != '-') continue;
    std::string_view name(arg);
    name.remove_prefix(name.starts_with("--") ? 2 : 1);
    name = name.substr(0, name.find('='));
    if (std::find(kToolkitOptions.begin(), kToolkitOptions.end(), name) != kToolkitOptions.end())
      return true;
  }
  return false;
}

CommandLine parseCommandLine(const std::vector<std::string>& args,
                             const std::string& workingFolder) {
  CommandLine line;
  // Help returns at once, while Version only sets the action and lets the loop go on, so
  // "--version --help" ends as Help.
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      line.action = CommandLine::Action::Help;
      return line;
    }
    if (arg == "--version") line.action = CommandLine::Action::Version;
  }
  if (line.action == CommandLine::Action::Version) return line;

  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == kQuitAfterStart) {
      // From here a lone "-" fails the length test below and is taken as a path, as is "-x" once
      // "--" has cleared options; empty arguments are skipped.
      line.quitAfterStart = true;
    } else if (options && arg.size() > 1 && arg.front() == '-') {
      line.action = CommandLine::Action::Refused;
      line.error = "unknown option \"" + arg + "\"";
      // Drops the paths collected before the bad option, so a refused command line carries none.
      line.paths.clear();
      return line;
    } else if (!arg.empty()) {
      line.paths.push_back(platform::absolutePath(arg, workingFolder));
    }
  }
  return line;
}

namespace {
// 0 when path names something, else why not.
int missingReason(const std::string& path) {
  // lstat looks at a symbolic link itself and not at its target, which is why a dangling link
  // counts as present.
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? 0 : errno;
}
}  // namespace

std::vector<std::string> missingPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const std::string& p : paths)
    if (missingReason(p) != 0) out.push_back(p);
  return out;
}

std::string missingPathText(const std::string& path) {
  // The path is looked up afresh, so it may have appeared since missingPaths listed it; ENOENT
  // then stands in for the reason 0, which would read as success.
  const int reason = missingReason(path);
  return "cannot find \"" + path + "\": " + std::strerror(reason ? reason : ENOENT);
}

std::string usage() {
  return "Usage: trimora [OPTION]... [FILE or FOLDER]...\n"
         "Prepares a web site folder for upload: shrinks its pages and images, checks its tags\n"
         "and links, in a duplicate of the folder inside its Rerozovar Output folder.\n"
         "\n"
         "Files and folders given are handled by the chosen function as if dropped on the\n"
         "main window; when Trimora already runs, the running program takes them.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n"
         "      --         take every argument after it as a file or folder\n";
}

std::string versionText() { return std::string("Trimora ") + kVersionNumber + "\n"; }

}  // namespace trimora
