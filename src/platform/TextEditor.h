#pragma once
// How a text file is handed to a text editor, whatever its name says (the
// history logs have no extension, so the desktop's guess by name may be
// no editor at all). The commands, tried in this order:
//   1. the desktop's application for plain text: the answer of
//      "xdg-mime query default text/plain", then the "text/plain" default
//      of the mimeapps.list files, each run by its desktop entry;
//   2. $VISUAL, then $EDITOR, in a terminal;
//   3. the other applications that say they open plain text (the added
//      associations and the entries' cache, mimeinfo.cache).
// A command is a list of arguments run as it stands: the file's path never
// goes through a shell.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trimora::platform {

using Command = std::vector<std::string>;

// What the lookups read of the system; tests give their own.
struct DesktopEnvironment {
  std::function<std::string(const char* name)> variable;   // "" when unset
  std::function<bool(const std::string& program)> hasProgram;  // runs by that name
  std::function<std::string(const std::string& program, const Command& args)> output;  // "" on failure
};

// The real environment, PATH and programs.
DesktopEnvironment systemEnvironment();

// The folders of desktop entries, searched in this order:
// $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS's.
std::vector<std::string> applicationFolders(const DesktopEnvironment& env);

// The file of a desktop entry's id ("org.example.Editor.desktop", or
// "kde-kate.desktop" for kde/kate.desktop); "" when none exists.
std::string findDesktopEntry(const std::string& id, const std::vector<std::string>& folders);

// The command that opens file with a desktop entry (its text, and its
// file's path for %k): its Exec line split as the desktop entry rules say,
// %f and %F the file's path, %u and %U its file URL, the file added at the
// end where the line names none; run in the terminal of terminal when the
// entry says Terminal=true. Empty for an entry that cannot be run: hidden,
// without Exec, its TryExec missing, or a terminal entry without terminal.
Command entryCommand(std::string_view entryText, const std::string& entryPath, const std::string& file,
                     const Command& terminal, const DesktopEnvironment& env);

// A terminal emulator and the arguments that come before the command it is
// to run ("xterm", "-e"); empty when none is installed.
Command terminalPrefix(const DesktopEnvironment& env);

// Starts command on its own (its own session, input from nothing; it runs
// on when this program ends) and tells whether it opened: true once it
// has run for `settle`, or ended by then with success (it handed the file
// to an editor already running); false when it could not be started or
// ended by then with failure (or by a signal), so that the next way to
// open the file is tried. Waits at most `settle`.
inline constexpr std::chrono::milliseconds kLaunchSettle{300};
bool launch(const Command& command, std::chrono::milliseconds settle = kLaunchSettle);

// The commands to try, in order, to open file in a text editor.
std::vector<Command> textEditorCommands(const std::string& file, const DesktopEnvironment& env);

// The desktop entries (their ids) that say they open files of mimeType, in
// the desktop's order, each once: its defaults (the answer of "xdg-mime
// query default", then the [Default Applications] of the mimeapps.list
// files), then the others (their [Added Associations], then the entries'
// cache, mimeinfo.cache); none that a [Removed Associations] names.
struct Applications {
  std::vector<std::string> defaults, others;
};
Applications applicationsFor(const std::string& mimeType, const DesktopEnvironment& env);

// Whether a desktop entry (its id, its text) is this program's: its id, or
// an Exec line that runs "trimora".
bool isThisProgram(const std::string& id, std::string_view entryText);

// The command that opens file with the desktop's opener of mimeType: the
// first of its applications that can be run. Empty when there is none, or
// when that opener is this program: the program never hands a page to
// itself.
Command openerCommand(const std::string& file, const std::string& mimeType,
                      const DesktopEnvironment& env);

}  // namespace trimora::platform
