// A whole processing run over a web folder: the walk, the eligibility
// tests, the reads, the per-file calls and the finishing with its logs.
// The function handed each file writes the page unchanged into the
// duplicate, so the figures are those of the run itself; the output is
// checked against the source byte for byte.
//   run_bench optimize [web folder] [--no-write]
// (default: a generated site of 10000 pages; --no-write leaves out the
// writes into the duplicate, to show the run's own share)

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/Dialogs.h"
#include "app/GlobalThings.h"
#include "processing/RunPaths.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "processing/FolderListing.h"
#include "processing/Run.h"
#include "settings/Settings.h"

namespace {

using namespace trimora;

// Measures a processing run with a per-file call that does almost no work of its own. main
// generates or takes a web folder, lets Run drive CopyCall over it, and then compare walks the
// source and counts the pages whose copy differs. Only the run is timed; generating and comparing
// fall outside the clock.
struct CopyCall : PerFileCall {
  bool write = true;
  long long bytes = 0;
  long files = 0;
  FileOutcome handle(const FileItem& file, std::string text, std::string relPath,
                     RunContext& ctx) override {
    const std::string out = ctx.duplicatePath + relPath;
    // Images are counted below but not written, and compare leaves them out in turn.
    if (write && !file.isImage) {
      if (!platform::writeFileAtomic(out, text)) return FileOutcome::Failed;
    }
    bytes += static_cast<long long>(file.size);
    ++files;
    // Each file handled adds one row, so the cost of logging is part of the measured time.
    LogListRow row;
    row.cells = {relPath, "0", "0"};
    ctx.addRow(std::move(row));
    return FileOutcome::Done;
  }
};

// Answers each dialog at once with its action button, so the run does not wait for a user; the
// text goes to the error output, apart from the figures.
struct QuietDialogs : Dialogs {
  DialogButton show(const DialogRequest& r) override {
    std::fprintf(stderr, "dialog: %s %s\n", r.message.c_str(), r.explanation.c_str());
    return DialogButton::Action;
  }
};

void generate(const std::string& web, int pages) {
  std::string page;
  for (int i = 0; i < 40; ++i)
    page += "<p class=\"text\">  Some text of the page, line " + std::to_string(i) +
            "   with <a href=\"page.html\">a link</a>.</p>\n";
  for (int i = 0; i < pages; ++i) {
    const std::string folder = web + "section" + std::to_string(i / 100) + "/";
    // Folders hold 100 pages, so each is made just before its first page: page 250 goes into
    // section2, made when i was 200.
    if (i % 100 == 0) platform::makeDirectories(folder);
    platform::writeFileAtomic(folder + "page" + std::to_string(i) + ".html",
                              "<html><body>\n" + page + "</body></html>\n");
  }
}

// Counts differing pages by recursion. Both paths must end in a slash, as names are appended
// directly. The walk follows the source, so extra files in the duplicate are not noticed.
long compare(const std::string& src, const std::string& dup,
             const std::vector<std::string>& extensions, bool notOptimize) {
  long differ = 0;
  for (const FolderEntry& e : listFolder(src).entries) {
    if (e.isFolder) {
      differ += compare(src + e.name + "/", dup + e.name + "/", extensions, notOptimize);
    } else if (e.isFile && RunPaths::passesNameRules(e.name, notOptimize) &&
               !RunPaths::isImageName(e.name) &&
               GlobalThings::ThisFileNameOK(e.name, extensions)) {
      std::string a, b;
      platform::readFile(src + e.name, a);
      platform::readFile(dup + e.name, b);
      if (a != b) ++differ;
    }
  }
  return differ;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "optimize") != 0) {
    std::fprintf(stderr, "usage: run_bench optimize [web folder] [--no-write]\n");
    return 2;
  }
  bool write = true;
  std::string given;
  for (int i = 2; i < argc; ++i) {
    // Anything other than the switch is taken as the web folder, and the last one given wins.
    if (std::strcmp(argv[i], "--no-write") == 0)
      write = false;
    else
      given = argv[i];
  }
  // Holds the output and preferences folders, and the generated site if there is one, so it must
  // outlive both the run and the comparison.
  platform::TempFolder scratch;
  std::string web = given.empty() ? scratch.path() + "Site/" : given;
  // Later paths are built by plain concatenation, which needs the closing slash.
  if (web.back() != '/') web += '/';
  if (given.empty()) generate(web, 10000);
  const std::string output = scratch.path() + "Rerozovar Output/";
  const std::string prefs = scratch.path() + "prefs/";
  platform::makeDirectories(output);
  platform::makeDirectories(prefs + "Trimora Logs");

  Settings settings = Settings::defaults();
  RunInput input;
  input.functionIndex = 0;
  input.scope = RunScope::WebFolder;
  input.webFolderPath = web;
  input.webFolders = {{"site", web}};
  input.outputPath = output;
  input.preferencesFolder = prefs;
  input.logPath = prefs + "Trimora Logs/";

  CopyCall call;
  call.write = write;
  QuietDialogs dialogs;
  // The clock starts before Run is constructed, so its set-up counts too.
  const auto t0 = std::chrono::steady_clock::now();
  // The copying call takes the first slot, matching functionIndex 0; the other two functions are
  // left null.
  Run run(settings, input, nullObserver(), dialogs, {&call, nullptr, nullptr});
  run.run();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  std::string dupTop = run.context().duplicatePath;
  // With --no-write there are no fresh copies to compare, so the count is set to 0 and the exit
  // code is 0.
  const long differ = write ? compare(web, dupTop, settings.getList("FileExtensions"),
                                      settings.getBool("NotOptimizeSpecialFiles")) : 0;
  std::printf("files %ld  bytes %lld  time %.3f s  %.0f files/s  %.1f MB/s  pages differing %ld\n",
              call.files, call.bytes, s, call.files / s, call.bytes / s / 1e6, differ);
  return differ == 0 ? 0 : 1;
}
