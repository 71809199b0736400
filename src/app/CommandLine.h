#pragma once
// The program's command line: the files and folders to handle (the desktop
// entry's %F, or typed in a terminal), and the few options. Names are
// bytes as the system gives them, never decoded, so a name that is not
// UTF-8 reaches the run as it is on disk.

#include <string>
#include <vector>

namespace trimora {

struct CommandLine {
  enum class Action {
    Run,      // start the program on paths
    Help,     // print usage() and end
    Version,  // print versionText() and end
    Refused,  // print error (and a pointer to --help) and end, failing
  };
  Action action = Action::Run;
  std::vector<std::string> paths;  // absolute, in the order given
  bool quitAfterStart = false;     // quit as soon as the start-up has finished
  std::string error;               // for Refused
};

// args: the arguments after the program's name. A relative path is taken
// from workingFolder. "--help" or "--version" anywhere before "--" wins
// over everything else, so that they answer whatever else was typed; an
// argument after "--" is always a path. Options the windowing toolkit
// takes for itself are to be removed before (they are unknown here).
CommandLine parseCommandLine(const std::vector<std::string>& args,
                             const std::string& workingFolder);

// Whether an option before "--" may be one the windowing toolkit takes for
// itself (-platform, --style=fusion...): then only the toolkit, once
// started, can tell whether the command line is wrong.
bool mayHoldToolkitOption(const std::vector<std::string>& args);

// The paths that name nothing on disk (a dangling symbolic link names
// something: the run says what it is), in their order.
std::vector<std::string> missingPaths(const std::vector<std::string>& paths);
// What the command line says of one of them: "cannot find "PATH": REASON".
std::string missingPathText(const std::string& path);

// What --help prints; what --version prints ("Trimora 5.13").
std::string usage();
std::string versionText();

}  // namespace trimora
