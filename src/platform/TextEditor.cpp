/*
 * Turns the desktop's configuration into argument lists that open a file, and starts one of them.
 * Ids from applicationsFor() are resolved to entry files by findDesktopEntry(), and entryCommand()
 * makes a command of an entry's text; textEditorCommands() gathers the candidates in order, while
 * openerCommand() settles on one. The lookups ask the given DesktopEnvironment for variables and
 * programs but read files directly, and keep nothing between calls. launch() stands apart: it runs
 * one command and tells whether it opened, so a caller can go on to the next.
 */
#include "platform/TextEditor.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "text/Text.h"

extern char** environ;

namespace trimora::platform {

namespace {

constexpr const char* kPlainText = "text/plain";

// Empty pieces are dropped: "a::b:" split at ':' gives "a" and "b", and an empty text gives an
// empty list. dirsOr() relies on this when it reads the first character of each piece.
std::vector<std::string> split(std::string_view s, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find(separator, start);
    if (end == std::string_view::npos) end = s.size();
    if (end > start) out.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Splits at blanks only. Quotes and backslashes mean nothing here, unlike in execArguments(), so
// one argument cannot contain a blank.
std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::string word;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n') {
      if (!word.empty()) out.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

std::string trimmed(std::string_view s) { return std::string(text::trim(s)); }

// The groups of a desktop entry or a mimeapps.list file: name -> key ->
// value (general escapes undone: \s \n \t \r \\). Localized keys stay
// apart under their own names ("Name[de]").
using Groups = std::map<std::string, std::map<std::string, std::string>, std::less<>>;

// Undoes one level of escapes. An Exec line has a second one, left to execArguments(): a quoted
// "\\$x" in the file becomes "\$x" here and $x there.
std::string unescaped(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    switch (v[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      // An unknown escape keeps both characters, so that a \" in an Exec line is still there for
      // execArguments() to undo.
      default: out += '\\'; out += v[i];
    }
  }
  return out;
}

Groups parseGroups(std::string_view text) {
  Groups groups;
  // A std::map does not move its elements, so this pointer stays valid while further groups are
  // added.
  std::map<std::string, std::string>* current = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string line = trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      current = &groups[line.substr(1, line.size() - 2)];
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!current || eq == std::string::npos) continue;
    const std::string key = trimmed(std::string_view(line).substr(0, eq));
    // The first value of a key wins. Trimming comes before unescaping, so that a blank written as
    // \s at either end of a value survives.
    if (!current->count(key)) (*current)[key] = unescaped(trimmed(std::string_view(line).substr(eq + 1)));
  }
  return groups;
}

// A missing group, a missing key and an empty value all give "", so callers cannot tell them
// apart.
std::string valueOf(const Groups& groups, std::string_view group, const std::string& key) {
  const auto g = groups.find(group);
  if (g == groups.end()) return {};
  const auto k = g->second.find(key);
  return k == g->second.end() ? std::string() : k->second;
}

std::string readText(const std::string& path) {
  std::string text;
  if (!isRegularFile(path) || !readFile(path, text)) return {};
  return text;
}

// The Exec line's arguments: separated by blanks, a double-quoted one with
// \" \` \$ \\ as escapes.
std::vector<std::string> execArguments(std::string_view exec) {
  std::vector<std::string> args;
  std::string current;
  // inArgument is kept apart from current so that "" gives an empty argument instead of none: the
  // opening quote already begins one.
  bool inArgument = false, quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    // Quotes may open and close inside an argument: a"b c"d is the one argument ab cd.
    if (quoted) {
      if (c == '\\' && i + 1 < exec.size() && std::strchr("\"`$\\", exec[i + 1])) current += exec[++i];
      else if (c == '"') quoted = false;
      else current += c;
    } else if (c == ' ' || c == '\t') {
      if (inArgument) args.push_back(std::move(current));
      current.clear();
      inArgument = false;
    } else {
      inArgument = true;
      if (c == '"') quoted = true;
      else current += c;
    }
  }
  if (inArgument) args.push_back(std::move(current));
  return args;
}

std::string lowercase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string homeOf(const DesktopEnvironment& env) { return env.variable("HOME"); }

// A value that is not an absolute path counts as unset, so that the lookup does not depend on the
// working directory.
std::string dirOr(const DesktopEnvironment& env, const char* name, const std::string& fallback) {
  const std::string v = env.variable(name);
  return !v.empty() && v.front() == '/' ? v : fallback;
}

// Relative pieces are dropped, and the fallback serves only when nothing is left:
// ":rel:/opt/share" gives just /opt/share.
std::vector<std::string> dirsOr(const DesktopEnvironment& env, const char* name, const char* fallback) {
  std::vector<std::string> out;
  for (const std::string& d : split(env.variable(name), ':'))
    if (d.front() == '/') out.push_back(d);
  return out.empty() ? split(fallback, ':') : out;
}

// The user's own folder comes first, so that findDesktopEntry() prefers an entry there to one with
// the same id in the system's folders.
std::vector<std::string> dataDirs(const DesktopEnvironment& env) {
  std::vector<std::string> out{dirOr(env, "XDG_DATA_HOME", homeOf(env) + "/.local/share")};
  for (std::string& d : dirsOr(env, "XDG_DATA_DIRS", "/usr/local/share:/usr/share")) out.push_back(std::move(d));
  return out;
}

// The mimeapps.list files, in the order of the freedesktop rules: the
// current desktop's own before the common one, configuration before data.
std::vector<std::string> mimeAppsLists(const DesktopEnvironment& env) {
  std::vector<std::string> desktops;
  // The file names carry the desktop in lower case: "ubuntu:GNOME" leads to ubuntu-mimeapps.list,
  // then gnome-mimeapps.list, in each folder.
  for (const std::string& d : split(env.variable("XDG_CURRENT_DESKTOP"), ':')) desktops.push_back(lowercase(d));
  std::vector<std::string> folders{dirOr(env, "XDG_CONFIG_HOME", homeOf(env) + "/.config")};
  for (std::string& d : dirsOr(env, "XDG_CONFIG_DIRS", "/etc/xdg")) folders.push_back(std::move(d));
  for (const std::string& d : dataDirs(env)) folders.push_back(joinPath(d, "applications"));
  std::vector<std::string> out;
  for (const std::string& folder : folders) {
    for (const std::string& desktop : desktops) out.push_back(joinPath(folder, desktop + "-mimeapps.list"));
    out.push_back(joinPath(folder, "mimeapps.list"));
  }
  return out;
}

// Appends the ids of a ';' list that ids does not hold yet. An id keeps the place of its first
// mention, so callers must read the preferred sources first.
void addIds(std::vector<std::string>& ids, std::string_view list) {
  for (std::string& id : split(list, ';'))
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
}

// A program by that name is run from PATH; a path as it stands.
bool onPath(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  // Search permission on a folder passes the X_OK test too, so a regular file is asked for as
  // well. An unset or empty PATH is replaced by the usual folders.
  for (const std::string& dir : split(path && *path ? path : "/usr/local/bin:/usr/bin:/bin", ':'))
    if (::access(joinPath(dir, program).c_str(), X_OK) == 0 && isRegularFile(joinPath(dir, program)))
      return true;
  return false;
}

// The standard output of a program that ends within a few seconds; "" when
// it cannot run, fails or takes longer.
std::string outputOf(const std::string& program, const Command& args) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Once the program is started, this process closes its own write end: while that stayed open,
  // read() would never report the end of the output.
  const int spawned = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    return {};
  }
  std::string out;
  // The limit is for the reading as a whole. The time left is worked out anew each round, so
  // output that trickles in does not extend it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  bool timedOut = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{pipeFds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    char buffer[4096];
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  // After a timeout the program is killed before the wait, which would otherwise last as long as
  // the program runs.
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : std::string();
}

}  // namespace

// This process waits for the watching child alone, and that child looks every 10 ms whether the
// program has ended. With a settle of 300 ms a program that keeps running gets about 30 looks
// before the answer is true.
bool launch(const Command& command, std::chrono::milliseconds settle) {
  if (command.empty() || command.front().empty()) return false;
  // Everything the children need is made before the fork: between fork and
  // exec a child of a program with threads may only make system calls.
  std::vector<std::string> all = command;
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const long settleNs = static_cast<long>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(settle).count());

  // The child watches the program (its own child, so that the program is
  // nobody's once the watch ends) and says in its exit status what became
  // of it: 0 opened, 1 not.
  const pid_t watch = ::fork();
  if (watch < 0) return false;
  if (watch == 0) {
    ::setsid();
    const pid_t program = ::fork();
    // The children leave by _exit(): exit() would run this program's exit handlers and could write
    // its buffered output a second time.
    if (program < 0) ::_exit(1);
    if (program == 0) {
      const int in = ::open("/dev/null", O_RDONLY);
      if (in >= 0 && in != 0) {
        ::dup2(in, 0);
        ::close(in);
      }
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
      int status = 0;
      const pid_t ended = ::waitpid(program, &status, WNOHANG);
      // The 127 of a failed execvp() arrives here too, so a program that cannot be started counts
      // as not opened.
      if (ended == program) ::_exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1);
      if (ended < 0 && errno != EINTR) ::_exit(1);
      timespec now{};
      ::clock_gettime(CLOCK_MONOTONIC, &now);
      // From 5 s 900,000,000 ns to 6 s 200,000,000 ns is 1,000,000,000 - 700,000,000 = 300,000,000
      // ns, which reaches a settle of 300 ms.
      if ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) >= settleNs)
        ::_exit(0);  // it runs on
      const timespec pause{0, 10 * 1000 * 1000};
      ::nanosleep(&pause, nullptr);
    }
  }
  int status = 0;
  while (::waitpid(watch, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

struct Terminal {
  const char* program;
  const char* before;  // the argument before the command; nullptr for none
};

// Terminals and how each is told the command to run, the desktop's own
// choice first.
constexpr Terminal kTerminals[] = {
    {"xdg-terminal-exec", nullptr}, {"x-terminal-emulator", "-e"}, {"gnome-terminal", "--"},
    {"konsole", "-e"},              {"xfce4-terminal", "-x"},      {"mate-terminal", "-x"},
    {"alacritty", "-e"},            {"kitty", nullptr},            {"foot", nullptr},
    {"xterm", "-e"},
};

}  // namespace

DesktopEnvironment systemEnvironment() {
  return {.variable = [](const char* name) {
            // getenv() gives a null pointer for an unset variable, and a std::string must not be
            // made from one.
            const char* v = std::getenv(name);
            return std::string(v ? v : "");
          },
          .hasProgram = onPath,
          .output = outputOf};
}

std::vector<std::string> applicationFolders(const DesktopEnvironment& env) {
  std::vector<std::string> out;
  for (const std::string& d : dataDirs(env)) out.push_back(joinPath(d, "applications"));
  return out;
}

std::string findDesktopEntry(const std::string& id, const std::vector<std::string>& folders) {
  if (id.empty() || id.find('/') != std::string::npos || id == "." || id == "..") return {};
  // The order of the folders decides: a nested match in an earlier folder wins over a direct one
  // in a later folder.
  for (const std::string& folder : folders) {
    const std::string direct = joinPath(folder, id);
    if (isRegularFile(direct)) return direct;
    // "kde-kate.desktop" is kde/kate.desktop.
    for (std::size_t dash = id.find('-'); dash != std::string::npos; dash = id.find('-', dash + 1)) {
      // Each dash in turn is taken as the folder's end: "a-b-c.desktop" looks for a/b-c.desktop,
      // then for a-b/c.desktop.
      const std::string nested = joinPath(joinPath(folder, id.substr(0, dash)), id.substr(dash + 1));
      if (isRegularFile(nested)) return nested;
    }
  }
  return {};
}

// The Exec line is split before its codes are replaced, so a path with blanks or quotes in it
// stays one argument.
Command entryCommand(std::string_view entryText, const std::string& entryPath, const std::string& file,
                     const Command& terminal, const DesktopEnvironment& env) {
  const Groups groups = parseGroups(entryText);
  constexpr std::string_view kEntry = "Desktop Entry";
  const auto value = [&](const char* key) { return valueOf(groups, kEntry, key); };
  const std::string type = value("Type");
  // An entry without a Type is still taken as an application; one with any other type is refused.
  if (value("Hidden") == "true" || (!type.empty() && type != "Application")) return {};
  if (const std::string tryExec = value("TryExec"); !tryExec.empty() && !env.hasProgram(tryExec)) return {};
  const std::vector<std::string> exec = execArguments(value("Exec"));
  if (exec.empty()) return {};

  const std::string url = "file://" + percentEncodedPath(file);
  Command command;
  bool fileGiven = false;
  for (const std::string& arg : exec) {
    if (arg == "%f" || arg == "%F" || arg == "%u" || arg == "%U") {
      command.push_back(arg == "%f" || arg == "%F" ? file : url);
      fileGiven = true;
      continue;
    }
    // %i stands for two arguments, so it is handled only where it is an argument by itself;
    // without an icon it adds nothing.
    if (arg == "%i") {
      if (const std::string icon = value("Icon"); !icon.empty()) {
        command.push_back("--icon");
        command.push_back(icon);
      }
      continue;
    }
    std::string out;
    for (std::size_t i = 0; i < arg.size(); ++i) {
      if (arg[i] != '%' || i + 1 == arg.size()) {
        out += arg[i];
        continue;
      }
      // Replaced text is not scanned again, so a '%' in the file's name stays as it is:
      // "--open=%f" with /tmp/50%f.txt gives "--open=/tmp/50%f.txt".
      switch (arg[++i]) {
        case '%': out += '%'; break;
        case 'f': case 'F': out += file; fileGiven = true; break;
        case 'u': case 'U': out += url; fileGiven = true; break;
        case 'c': out += value("Name"); break;
        case 'k': out += entryPath; break;
        default: break;  // the deprecated and unknown codes go
      }
    }
    command.push_back(std::move(out));
  }
  if (command.empty() || command.front().empty()) return {};
  // An Exec line of just "vi" becomes {"vi", file}; fileGiven keeps a line that already names the
  // file from getting it twice.
  if (!fileGiven) command.push_back(file);
  // The terminal is put in front last, so that the check for an empty program above looks at the
  // entry's own program.
  if (value("Terminal") == "true") {
    if (terminal.empty()) return {};
    command.insert(command.begin(), terminal.begin(), terminal.end());
  }
  return command;
}

// $TERMINAL goes before the table when its program is there, and keeps its arguments: "foo --bar"
// gives {"foo", "--bar", "-e"}.
Command terminalPrefix(const DesktopEnvironment& env) {
  if (std::vector<std::string> own = words(env.variable("TERMINAL")); !own.empty() && env.hasProgram(own.front())) {
    own.push_back("-e");
    return own;
  }
  for (const Terminal& t : kTerminals)
    if (env.hasProgram(t.program)) {
      Command out{t.program};
      if (t.before) out.push_back(t.before);
      return out;
    }
  return {};
}

// The order of the reads is the order of preference, since addIds() keeps an id at its first
// mention.
Applications applicationsFor(const std::string& mimeType, const DesktopEnvironment& env) {
  Applications found;
  std::vector<std::string> removed;
  if (env.hasProgram("xdg-mime")) {
    // Only the first line of the answer counts; a failed query gives "" and so adds no id.
    const std::vector<std::string> answer = split(env.output("xdg-mime", {"query", "default", mimeType}), '\n');
    if (!answer.empty()) addIds(found.defaults, trimmed(answer.front()));
  }
  for (const std::string& list : mimeAppsLists(env)) {
    const Groups groups = parseGroups(readText(list));
    addIds(found.defaults, valueOf(groups, "Default Applications", mimeType));
    addIds(found.others, valueOf(groups, "Added Associations", mimeType));
    addIds(removed, valueOf(groups, "Removed Associations", mimeType));
  }
  for (const std::string& folder : applicationFolders(env))
    addIds(found.others, valueOf(parseGroups(readText(joinPath(folder, "mimeinfo.cache"))), "MIME Cache", mimeType));
  const auto drop = [&](std::vector<std::string>& ids) {
    std::erase_if(ids, [&](const std::string& id) {
      return std::find(removed.begin(), removed.end(), id) != removed.end();
    });
  };
  drop(found.others);
  // An id found in both lists stays among the defaults only, so a caller that goes through both
  // meets it once.
  std::erase_if(found.others, [&](const std::string& id) {
    return std::find(found.defaults.begin(), found.defaults.end(), id) != found.defaults.end();
  });
  return found;
}

// The Exec test finds entries installed under another id, and baseName() lets "/usr/bin/trimora
// %f" count like "trimora %f".
bool isThisProgram(const std::string& id, std::string_view entryText) {
  if (id == std::string(kDesktopEntryId) + ".desktop") return true;
  const std::vector<std::string> exec =
      execArguments(valueOf(parseGroups(entryText), "Desktop Entry", "Exec"));
  return !exec.empty() && baseName(exec.front()) == "trimora";
}

std::vector<Command> textEditorCommands(const std::string& file, const DesktopEnvironment& env) {
  const std::vector<std::string> folders = applicationFolders(env);
  const Command terminal = terminalPrefix(env);
  std::vector<Command> commands;
  // Whole commands are compared, so two entries that lead to the same arguments give one attempt.
  const auto add = [&](Command c) {
    if (!c.empty() && std::find(commands.begin(), commands.end(), c) == commands.end())
      commands.push_back(std::move(c));
  };
  const auto addEntries = [&](const std::vector<std::string>& ids) {
    for (const std::string& id : ids)
      if (const std::string entry = findDesktopEntry(id, folders); !entry.empty())
        add(entryCommand(readText(entry), entry, file, terminal, env));
  };

  // The desktop's default for plain text.
  const Applications editors = applicationsFor(kPlainText, env);
  addEntries(editors.defaults);

  // The user's editor, in a terminal.
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    Command editor = words(env.variable(variable));
    if (editor.empty() || terminal.empty() || !env.hasProgram(editor.front())) continue;
    // With "vim -n" as the editor and xterm as the terminal this gives {"xterm", "-e", "vim",
    // "-n", file}.
    editor.insert(editor.begin(), terminal.begin(), terminal.end());
    editor.push_back(file);
    add(std::move(editor));
  }

  // Any application that says it opens plain text.
  addEntries(editors.others);
  return commands;
}

Command openerCommand(const std::string& file, const std::string& mimeType,
                      const DesktopEnvironment& env) {
  const std::vector<std::string> folders = applicationFolders(env);
  const Command terminal = terminalPrefix(env);
  Applications openers = applicationsFor(mimeType, env);
  std::vector<std::string> ids = std::move(openers.defaults);
  ids.insert(ids.end(), openers.others.begin(), openers.others.end());
  for (const std::string& id : ids) {
    const std::string entry = findDesktopEntry(id, folders);
    if (entry.empty()) continue;
    const std::string text = readText(entry);
    Command command = entryCommand(text, entry, file, terminal, env);
    // This comes before the test for this program, so an entry of its own that cannot be run is
    // passed over and the search goes on.
    if (command.empty()) continue;
    // The desktop's opener is this program: no other one takes its place.
    if (isThisProgram(id, text)) return {};
    return command;
  }
  return {};
}

}  // namespace trimora::platform
