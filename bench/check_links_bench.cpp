// check-links [--external] [--parallel N] [--timeout MS] WEBFOLDER
//
// Runs the link checker over every page of a web folder, prints one line
// per broken-link row (label TAB report text) on stdout and the figures
// (pages/s, links/s, requests) on stderr.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "checkers/links/CheckLinksModule.h"
#include "platform/Files.h"
#include "text/Text.h"

using namespace trimora;

namespace {

// Each ending includes its dot, which is why .shtml and .xhtml need entries of their own: neither
// name ends in ".html".
bool isPage(const std::string& name) {
  static const char* const kinds[] = {".html", ".htm", ".shtml", ".xhtml", ".php", ".asp",
                                      ".aspx", ".jsp", ".css", ".js"};
  for (const char* k : kinds)
    if (text::endsWithCI(name, k)) return true;
  return false;
}

// Pages below folder, hidden names skipped, folder links not followed.
void listPages(const std::string& folder, const std::string& rel, std::vector<std::string>& out) {
  // A folder that cannot be opened adds no pages and does not stop the listing.
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  // The names are collected and the handle closed before going deeper, so only one folder is open
  // at a time however deep the tree is. Sorting makes the order of pages the same from run to run.
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') names.emplace_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    const std::string path = platform::joinPath(folder, n);
    struct stat st {};
    // lstat describes a link itself, so a link to a folder is not S_ISDIR and is not entered. A
    // link whose own name has a page ending is still listed.
    if (lstat(path.c_str(), &st) != 0) continue;
    // At the top level rel is empty and the name stands alone, so results never start with a
    // slash: "a", then "a/b.html".
    const std::string r = rel.empty() ? n : rel + "/" + n;
    if (S_ISDIR(st.st_mode))
      listPages(path, r, out);
    else if (isPage(n))
      out.push_back(r);
  }
}

struct PrintRows : RunObserver {
  std::size_t rows = 0;
  // Needs rows of at least two cells, because at() throws on a shorter one. Only those first two
  // cells are printed.
  void logRow(const LogListRow& row) override {
    ++rows;
    std::printf("%s\t%s\n", row.cells.at(0).c_str(), row.cells.at(1).c_str());
  }
};

int usage() {
  std::fprintf(stderr, "usage: check_links_bench check-links [--external] [--parallel N] [--timeout MS] WEBFOLDER\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "check-links") != 0) return usage();
  bool external = false;
  int parallel = 8;
  // 0 leaves the module's own timeout in place; a value that is not a number also ends up as 0.
  long timeoutMs = 0;
  std::string folder;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value but comes last matches none of the option branches and ends in
    // usage(). If several folders are given, the last one counts.
    if (a == "--external") external = true;
    else if (a == "--parallel" && i + 1 < argc) parallel = std::atoi(argv[++i]);
    else if (a == "--timeout" && i + 1 < argc) timeoutMs = std::atol(argv[++i]);
    else if (!a.empty() && a[0] != '-') folder = a;
    else return usage();
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Trailing slashes are already gone here, except for a lone "/", so that baseName and the paths
  // joined below start from a plain folder name.
  if (folder.empty() || !platform::isDirectory(folder)) {
    std::fprintf(stderr, "not a folder: %s\n", folder.c_str());
    return 2;
  }

  Settings s;
  s.set("LinkCheckingCase", true);
  s.set("DirectConnect", true);
  s.set("ExternalLinkChecking", external);
  s.set("NestedFolders", true);
  s.set("CaseSensitive", true);

  // The walk time runs from here to t1. It covers building the module, its own collection of files
  // and the separate page listing.
  const auto t0 = std::chrono::steady_clock::now();
  links::CheckLinksModule module(
      links::LinkCheckRunContext{folder, platform::baseName(folder), links::Scope::WebFolder, false});
  module.setMaxParallelRequests(parallel);
  if (timeoutMs > 0) module.setRequestTimeout(std::chrono::milliseconds(timeoutMs));
  // Read errors from the walk are reported, but the check goes on with what was found.
  const auto walk = module.collectAllFiles(folder);
  for (const auto& e : walk.errors) std::fprintf(stderr, "could not read %s\n", e.c_str());
  std::vector<std::string> pages;
  listPages(folder, "", pages);
  const auto t1 = std::chrono::steady_clock::now();

  PrintRows rows;
  std::size_t bytes = 0;
  for (const auto& rel : pages) {
    const std::string path = folder + "/" + rel;
    std::string textOfPage;
    if (!platform::readFile(path, textOfPage)) {
      std::fprintf(stderr, "could not read %s\n", path.c_str());
      continue;
    }
    // Only pages that could be read count towards the megabytes.
    bytes += textOfPage.size();
    // The same module checks every page, so its counters can be read once after the loop. An
    // unexpected error is printed with the page's name and the next page follows.
    const auto r = module.CheckLinks(path, textOfPage, rel, s, rows);
    if (r.unexpectedError) std::fprintf(stderr, "%s: %s\n", rel.c_str(), r.errorMessage.c_str());
  }
  const auto t2 = std::chrono::steady_clock::now();
  const double walkS = std::chrono::duration<double>(t1 - t0).count();
  const double checkS = std::chrono::duration<double>(t2 - t1).count();
  const auto& c = module.counters();
  // Both rates divide by the check time alone: 500 pages checked in 2 s print as 250 pages/s,
  // however long the walk took.
  std::fprintf(stderr,
               "files %zu, pages %zu (%.1f MB), links %zu, external %zu, requests %zu, rows %zu\n"
               "walk %.3f s; check %.3f s: %.0f pages/s, %.0f links/s\n",
               walk.files, c.pagesChecked, bytes / 1e6, c.linksChecked, c.externalLinks,
               c.requestsSent, rows.rows, walkS, checkS, c.pagesChecked / checkS,
               c.linksChecked / checkS);
  return 0;
}
