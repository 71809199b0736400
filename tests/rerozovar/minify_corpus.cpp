// Runs the minifiers over the fixture corpus the way the page optimizer does
// (comment step, then code step) under several option sets, and writes each
// result to <out>/<option set>/<file> for the parser checks in tests/tools.
//
//   minify_corpus <corpus folder> <output folder>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "rerozovar/minify/OptimizeModule.h"
#include "text/Text.h"

namespace fs = std::filesystem;
using namespace trimora;

namespace {

// Every listed switch is first turned off, so a set does not depend on the defaults of Settings;
// only the names in `on` end up true.
Settings options(std::initializer_list<const char*> on) {
  Settings s;
  for (const char* n : {"AllTabs", "RemoveSpace", "RemoveReturns", "AllReturns", "RemoveCommentsJS",
                        "RemoveBlockCommentsJS", "RemoveCSScomments", "AlsoTcode", "AlsoNcode"})
    s.set(n, false);
  for (const char* n : on) s.set(n, true);
  return s;
}

// RemoveCommentsJS gates the whole comment step: without it the code goes straight to the
// minifier, as in the "layout" and "none" sets. The page name is handed to both steps, while `css`
// alone picks the minifier.
std::string pipeline(std::string code, const std::string& page, bool css, const Settings& s) {
  if (s.getBool("RemoveCommentsJS")) code = OptimizeModule::RemoveScriptComments(code, page, s);
  return css ? OptimizeModule::OptimizeCSS(code, page, s)
             : OptimizeModule::OptimizeScript(code, page, s);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: minify_corpus <corpus folder> <output folder>\n");
    return 2;
  }
  const fs::path corpus = argv[1], out = argv[2];
  struct Set {
    const char* name;
    Settings settings;
    bool store;  // as the first block of a page's store, with a second block after it
  };
  // "store" has the same switches as "all", so the two differ only in how the code is handed over:
  // bare, or as a block under a tag head.
  const std::vector<Set> sets = {
      {"all", options({"AllTabs", "RemoveSpace", "RemoveReturns", "AllReturns", "RemoveCommentsJS",
                       "RemoveBlockCommentsJS", "RemoveCSScomments"}),
       false},
      {"layout", options({"AllTabs", "RemoveSpace", "RemoveReturns", "AllReturns"}), false},
      {"tabs-kept", options({"RemoveSpace", "RemoveReturns", "AllReturns", "RemoveCommentsJS"}),
       false},
      {"none", options({}), false},
      {"store", options({"AllTabs", "RemoveSpace", "RemoveReturns", "AllReturns",
                         "RemoveCommentsJS", "RemoveBlockCommentsJS", "RemoveCSScomments"}),
       true},
  };
  int files = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    const std::string name = entry.path().filename().string();
    const bool css = text::endsWithCI(name, ".css");
    if (!css && !text::endsWithCI(name, ".js")) continue;
    std::string raw;
    if (!platform::readFile(entry.path().string(), raw)) {
      std::fprintf(stderr, "cannot read %s\n", name.c_str());
      return 1;
    }
    // The tag heads, markers and second blocks below are written for CR line ends, so the fixture
    // is brought to them before any set runs.
    const std::string code = text::normalizeLineEnds(raw, "\r");
    for (const Set& set : sets) {
      std::string result;
      if (!set.store) {
        result = pipeline(code, name, css, set.settings);
      } else {
        const std::string head = css ? "style\x06 type=\"text/css\">" : "script\x06 type=\"text/javascript\">";
        const std::string marker = css ? "<^7@q3jklyza2" : "<^7@q3defstu2";
        const std::string second = css ? "style>p { color : #000000; }\r" : "script>var tail = 1;\r";
        // The page name is index.html here, not the fixture's own, so its extension no longer
        // tells script from style.
        std::string store = pipeline(head + code + marker + second, "index.html", css, set.settings);
        std::size_t m = store.find(marker);
        // The head must come back byte for byte at the start. As it holds no "<", a marker found
        // after that check lies at or beyond head.size(), and the subtraction below cannot wrap.
        if (store.compare(0, head.size(), head) != 0 || m == std::string::npos) {
          std::fprintf(stderr, "%s: store markers or tag head damaged\n", name.c_str());
          return 1;
        }
        result = store.substr(head.size(), m - head.size());
      }
      const fs::path dir = out / set.name;
      fs::create_directories(dir);
      if (!platform::writeFileAtomic((dir / name).string(), result)) {
        std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
        return 1;
      }
    }
    // Counts fixtures, not results: one .js file written under five sets adds 1.
    ++files;
  }
  std::printf("minified %d files\n", files);
  // A corpus without a .js or .css file counts as a failure.
  return files > 0 ? 0 : 1;
}
