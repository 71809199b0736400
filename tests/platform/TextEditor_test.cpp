#include "platform/TextEditor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <set>

#include "platform/Files.h"
#include "platform/Folders.h"

namespace trimora::platform {
namespace {

// A desktop of its own: the XDG folders in a temporary folder, the programs
// it has, and what xdg-mime answers.
struct FakeDesktop {
  TempFolder tmp;
  std::map<std::string, std::string> variables;
  std::set<std::string> programs;
  std::string xdgMimeAnswer;                       // for text/plain
  std::map<std::string, std::string> xdgMimeOthers;  // by type

  FakeDesktop() {
    variables = {{"HOME", tmp.path() + "home"},
                 {"XDG_DATA_DIRS", tmp.path() + "sys"},
                 {"XDG_CONFIG_DIRS", tmp.path() + "etc"}};
  }
  DesktopEnvironment env() {
    return {.variable = [this](const char* name) {
              const auto v = variables.find(name);
              return v == variables.end() ? std::string() : v->second;
            },
            .hasProgram = [this](const std::string& p) { return programs.count(p) > 0; },
            .output = [this](const std::string& program, const Command& args) {
              if (program != "xdg-mime" || args.size() != 3 || args[0] != "query") return std::string();
              if (args[2] == "text/plain") return xdgMimeAnswer;
              const auto a = xdgMimeOthers.find(args[2]);
              return a == xdgMimeOthers.end() ? std::string() : a->second;
            }};
  }
  // A file below the fake root.
  void file(const std::string& path, const std::string& text) {
    ASSERT_TRUE(makeDirectories(parentPath(tmp.path() + path)));
    ASSERT_TRUE(writeFileAtomic(tmp.path() + path, text));
  }
  void entry(const std::string& path, const std::string& body) {
    file(path, "[Desktop Entry]\nType=Application\nName=An Editor\n" + body + "\n");
  }
};

// The path as one argument, whatever it holds: no shell ever reads it.
const std::string kLog = "/home/u/.config/Trimora/Trimora Logs/$(rm -rf ~); 'x\"y`z'";

TEST(TextEditor, AnEntrysExecLineBecomesTheCommand) {
  FakeDesktop d;
  const DesktopEnvironment env = d.env();
  const Command xterm{"xterm", "-e"};
  struct Case {
    std::string body;
    Command terminal;
    Command want;  // empty: the entry cannot be run
  };
  const Case cases[] = {
      {"Exec=edit --new-window %F", {}, {"edit", "--new-window", kLog}},
      {"Exec=\"/opt/My Editor/edit\" \"a \\\\\"quoted\\\\\" one\" %f", {}, {"/opt/My Editor/edit", "a \"quoted\" one", kLog}},
      {"Exec=edit %U", {}, {"edit", "file:///home/u/.config/Trimora/Trimora%20Logs/%24%28rm%20-rf%20~%29%3B%20%27x%22y%60z%27"}},
      {"Exec=edit --file=%f %% %i %c", {}, {"edit", "--file=" + kLog, "%", "An Editor"}},
      {"Exec=edit %i\nIcon=pen", {}, {"edit", "--icon", "pen", kLog}},
      {"Exec=edit", {}, {"edit", kLog}},
      {"Exec=vim %F\nTerminal=true", xterm, {"xterm", "-e", "vim", kLog}},
      {"Exec=vim %F\nTerminal=true", {}, {}},
      {"Exec=edit %F\nHidden=true", {}, {}},
      {"Exec=edit %F\nTryExec=not-installed", {}, {}},
      {"Name=no exec", {}, {}},
  };
  for (const Case& c : cases) {
    const std::string text = "[Desktop Entry]\nType=Application\nName=An Editor\n" + c.body + "\n";
    EXPECT_EQ(entryCommand(text, "/x.desktop", kLog, c.terminal, env), c.want) << c.body;
  }
  // Only the entry's own group counts.
  EXPECT_EQ(entryCommand("[Desktop Action new]\nExec=other\n[Desktop Entry]\nExec=edit\n", "", kLog, {}, env),
            (Command{"edit", kLog}));
}

TEST(TextEditor, TheDesktopsChoiceThenTheUsersEditorThenAnyOther) {
  FakeDesktop d;
  d.entry("home/.local/share/applications/org.own.Editor.desktop", "Exec=own %F");
  d.entry("sys/applications/kde/kate.desktop", "Exec=kate %U");
  d.entry("sys/applications/viewer.desktop", "Exec=viewer %f");
  d.entry("sys/applications/vim.desktop", "Exec=vim %F\nTerminal=true");
  d.file("home/.config/mimeapps.list",
         "[Default Applications]\ntext/plain=missing.desktop;kde-kate.desktop;\n"
         "[Added Associations]\ntext/plain=viewer.desktop;\n");
  d.file("sys/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=vim.desktop;viewer.desktop;\n");
  d.xdgMimeAnswer = "org.own.Editor.desktop\n";
  d.programs = {"xdg-mime", "xterm", "nano"};
  d.variables["EDITOR"] = "nano -w";
  const std::string url = "file:///site/RerozovarLog";

  const std::vector<Command> want = {
      {"own", "/site/RerozovarLog"},
      {"kate", url},
      {"xterm", "-e", "nano", "-w", "/site/RerozovarLog"},
      {"viewer", "/site/RerozovarLog"},
      {"xterm", "-e", "vim", "/site/RerozovarLog"},
  };
  EXPECT_EQ(textEditorCommands("/site/RerozovarLog", d.env()), want);

  // The current desktop's own list comes first; $VISUAL before $EDITOR.
  d.variables["XDG_CURRENT_DESKTOP"] = "KDE";
  d.file("home/.config/kde-mimeapps.list", "[Default Applications]\ntext/plain=viewer.desktop\n");
  d.xdgMimeAnswer.clear();
  d.variables["VISUAL"] = "gvim";
  d.programs.insert("gvim");
  const std::vector<Command> commands = textEditorCommands("/site/RerozovarLog", d.env());
  ASSERT_GE(commands.size(), 3u);
  EXPECT_EQ(commands[0], (Command{"viewer", "/site/RerozovarLog"}));
  EXPECT_EQ(commands[1], (Command{"kate", url}));
  EXPECT_EQ(commands[2], (Command{"xterm", "-e", "gvim", "/site/RerozovarLog"}));
}

TEST(TextEditor, NoEditorNoCommand) {
  FakeDesktop d;
  // An editor named but no terminal to run it in, and none installed.
  d.variables["EDITOR"] = "vi";
  d.programs = {"vi"};
  EXPECT_TRUE(textEditorCommands("/log", d.env()).empty());
  d.programs = {"vi", "konsole"};
  EXPECT_EQ(textEditorCommands("/log", d.env()), (std::vector<Command>{{"konsole", "-e", "vi", "/log"}}));
  d.variables["TERMINAL"] = "st";
  d.programs.insert("st");
  EXPECT_EQ(terminalPrefix(d.env()), (Command{"st", "-e"}));
}

// View Page hands a page to the desktop's opener of its kind, unless that
// opener is this program, or there is none: then the program's own viewer
// shows it.
TEST(TextEditor, ThePagesOpenerIsNeverThisProgram) {
  struct Case {
    const char* name;
    std::string cache;      // the text/html line of mimeinfo.cache
    std::string userList;   // the user's mimeapps.list
    std::string xdgMime;    // what xdg-mime answers for text/html
    Command want;           // empty: the program's own viewer
  };
  const std::string page = "/out/site/index.html";
  const Command browser{"browser", "file:///out/site/index.html"};
  const Case cases[] = {
      {"no opener at all", "", "", "", {}},
      {"this program is the only one", "io.github.trimora.Trimora.desktop;", "", "", {}},
      {"this program comes first", "io.github.trimora.Trimora.desktop;browser.desktop;", "", "", {}},
      {"xdg-mime names this program", "browser.desktop;", "", "io.github.trimora.Trimora.desktop\n", {}},
      {"another entry that runs trimora", "copy.desktop;browser.desktop;", "", "", {}},
      {"a browser", "browser.desktop;", "", "", browser},
      {"the user's default before this program",
       "io.github.trimora.Trimora.desktop;",
       "[Default Applications]\ntext/html=gone.desktop;browser.desktop;\n", "", browser},
      {"the browser removed by the user", "browser.desktop;",
       "[Removed Associations]\ntext/html=browser.desktop;\n", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDesktop d;
    d.programs = {"xdg-mime"};
    d.entry("sys/applications/io.github.trimora.Trimora.desktop", "Exec=trimora %F");
    d.entry("sys/applications/copy.desktop", "Exec=/usr/local/bin/trimora %F");
    d.entry("sys/applications/browser.desktop", "Exec=browser %U");
    d.file("sys/applications/mimeinfo.cache", "[MIME Cache]\ntext/html=" + c.cache + "\n");
    d.file("home/.config/mimeapps.list", c.userList);
    d.xdgMimeOthers["text/html"] = c.xdgMime;
    EXPECT_EQ(openerCommand(page, "text/html", d.env()), c.want);
  }
}

}  // namespace
}  // namespace trimora::platform

namespace trimora::platform {
namespace {

// Whether a started program opened the file, told at once: one that ends
// at once with failure did not, so the next way is tried.
TEST(TextEditor, AProgramThatEndsAtOnceWithFailureDidNotOpen) {
  TempFolder tmp;
  const std::string mark = tmp.path() + "ran";
  struct Case {
    Command command;
    bool opened;
  };
  const Case cases[] = {
      {{"sh", "-c", "exit 3"}, false},
      {{"sh", "-c", "kill -9 $$"}, false},
      {{"no-such-editor-anywhere"}, false},
      {{}, false},
      {{"sh", "-c", "exit 0"}, true},  // handed the file to an editor already running
      {{"sh", "-c", "sleep 0.5; touch \"$0\"", mark}, true},  // runs on, on its own
  };
  for (const Case& c : cases) {
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(launch(c.command), c.opened) << (c.command.empty() ? "" : c.command.back());
    EXPECT_LT(std::chrono::steady_clock::now() - before, kLaunchSettle + std::chrono::milliseconds(700));
  }
  // The one that ran on was not stopped by the wait's end.
  for (int i = 0; i < 100 && !exists(mark); ++i) ::usleep(20000);
  EXPECT_TRUE(exists(mark));
}

}  // namespace
}  // namespace trimora::platform
