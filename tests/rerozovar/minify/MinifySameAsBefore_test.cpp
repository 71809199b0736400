// The code minifiers write the same bytes as before the single-pass work
// (OldMinify_support.cpp), on generated code stores and the fixture files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "rerozovar/minify/MinifyTestSupport.h"
#include "rerozovar/minify/OldMinify.h"
#include "rerozovar/minify/OptimizeModule.h"

namespace trimora {
namespace {

constexpr std::string_view kNames[] = {"a.html", "a.php", "a.css", "a.js",  "a.asp",  "a.las",
                                       "a.vbs",  "a.csp", "B.PHP", "C.Css", "d.JS",   "b.tpl.php",
                                       "e.ASP",  "f.Vbs", "a.json"};

constexpr const char* kOptions[] = {"AllTabs",          "RemoveSpace",           "RemoveReturns",
                                    "AllReturns",       "RemoveCommentsJS",      "RemoveBlockCommentsJS",
                                    "RemoveCSScomments"};

// Pieces of script, style and server code, with the bytes the passes look
// for: blanks and tabs beside braces and signs, line ends, colours,
// literals, comments of every kind, store markers and block heads.
constexpr std::string_view kPieces[] = {
    "\r", "\r", "\r", " ", " ", "  ", "   ", "\t", "\t\t", "\r ", " \r", "\r\r", "\r\r\r",
    "\r \r", "{", "}", "{ ", " }", "} }", "}\r}", "}\r}\r}", ";", "; ", " ;", ";\r", "; \r}",
    ";\r}", ";  ", "=", " = ", "+", " + ", "+ +", "++", " || ", ",", " , ", ":", " : ", ": '",
    "[ ", " ]", "(", ")", "x", "var a", "b", "div", "p", ".c", "a:hover", "div :hover",
    "#ffffff", "#FF0000", "#ff0000;", "#f00;", "#F00}", "#ccddee}", "#336699;", "a#ff0000;",
    "#123456;", "color:", "margin", "'str'", "\"s t\"", "'a // b'", "\"/* x */\"", "`t ${a} `",
    "/re+ /g", "// c", "//c", "//\tc", "// Copyright x", "// Apple Inc", "//-->", "<!--",
    "-->", "http://x", "/* b */", "/*b*/", "/* \r */", "/** d */", "/*= e */", "# h", "#\t",
    "####", "###", "##", "#", "' vb", "?>", "<?php ", "<? ", "<% ", "%>", "echo $a;",
    "$output", "implode(", "google_", "counter", "javascript", "jscript", "text/css", "\"php\">",
    "xml ", "!DOCTYPE", "@media", "\\", "'", "\"", "<^7@q3cderst1", "<^7@q3cderst\x06" "2",
    "<^7@q3abcdef3script type=\"text/javascript\">", "<^7@q3abcdef4style type=\"text/css\">",
    "<^7@q3abcdef5?php ", "<^7@q3abcdef6%", "script language=\"vbscript\">", "SCRIPT Language=\"VBScript\">", "Style>", "cfscript>",
    "server>", "applet>", "style>", "]\r[", "var\t", "<^7@q3",
};

// Settings with each option on or off as the bits of `flags` say.
Settings settingsFor(unsigned flags) {
  Settings s = test::minifySettings({});
  for (std::size_t k = 0; k < std::size(kOptions); ++k) s.set(kOptions[k], (flags >> k) & 1);
  return s;
}

void expectSame(const std::string& code, std::string_view name, const Settings& s) {
  auto where = [&] { return "page " + std::string(name) + ":\n" + test::visible(code); };
  ASSERT_EQ(OptimizeModule::OptimizeScript(code, name, s), oldminify::OptimizeScript(code, name, s))
      << "script, " << where();
  ASSERT_EQ(OptimizeModule::OptimizeCSS(code, name, s), oldminify::OptimizeCSS(code, name, s))
      << "style, " << where();
  ASSERT_EQ(OptimizeModule::OptimizePHP(code, name, s), oldminify::OptimizePHP(code, name, s))
      << "server, " << where();
  ASSERT_EQ(OptimizeModule::RemoveScriptComments(code, name, s),
            oldminify::RemoveScriptComments(code, name, s))
      << "comments, " << where();
}

TEST(MinifySameAsBefore, GeneratedCode) {
  // Runs by hand with --gtest_shuffle --gtest_repeat=N try new code each time.
  std::mt19937 rng(22 + testing::UnitTest::GetInstance()->random_seed());
  constexpr std::size_t kCount = std::size(kPieces);
  std::uniform_int_distribution<std::size_t> piece(0, kCount - 1);
  std::uniform_int_distribution<int> length(1, 50);
  std::uniform_int_distribution<unsigned> flags(0, (1u << std::size(kOptions)) - 1);
  for (int n = 0; n < 5000; ++n) {
    std::string code;
    // A narrow alphabet now and then, so that the patterns meet each other.
    const std::size_t alphabet = n % 3 == 0 ? 14 : kCount;
    const std::size_t offset = piece(rng) % (kCount - alphabet + 1);
    for (int k = length(rng); k > 0; --k) code += kPieces[offset + piece(rng) % alphabet];
    expectSame(code, kNames[n % std::size(kNames)], settingsFor(flags(rng)));
    if (HasFatalFailure()) return;
  }
}

TEST(MinifySameAsBefore, FixtureFiles) {
  int files = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(TRIMORA_FIXTURES))) {
    if (!entry.is_regular_file() || entry.file_size() > 1'000'000) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".html" && ext != ".htm" && ext != ".php" && ext != ".js" && ext != ".css" &&
        ext != ".asp" && ext != ".vbs")
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string code = buffer.str();
    // Code reaches the minifiers with its line breaks as returns.
    for (char& c : code)
      if (c == '\n') c = '\r';
    const std::string name = entry.path().filename().string();
    for (unsigned flags : {0u, 0x7fu, 0x0fu, 0x70u, 0x03u, 0x0cu})
      expectSame(code, name, settingsFor(flags));
    if (HasFatalFailure()) return;
    ++files;
  }
  EXPECT_GT(files, 10);
}

}  // namespace
}  // namespace trimora
