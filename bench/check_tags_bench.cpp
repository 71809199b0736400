// Runs "Check (and Complete) Tags" over a whole web folder and reports speed.
//
//   check_tags_bench check-tags [--set NAME=VALUE]... WEBFOLDER OUTPUT
//       Checks every eligible page of WEBFOLDER (default settings, changed
//       by each --set) and writes the completed ones into OUTPUT/<web folder
//       name>/; prints every log row (cells separated by TAB) and one summary
//       line: files=N checked=C written=W rows=R bytes=B seconds=T pages_per_s=P mb_per_s=M
//       WEBFOLDER is only read.
//
// In --set values, "\r", "\n" and "\t" stand for the control characters.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalThings.h"
#include "app/RunObserver.h"
#include "checkers/tags/CheckTagsModule.h"
#include "platform/Files.h"
#include "settings/Settings.h"
#include "settings/SettingsTable.h"
#include "text/Text.h"

namespace fs = std::filesystem;
using namespace trimora;

namespace {

int usage() {
  std::fprintf(stderr, "usage: check_tags_bench check-tags [--set NAME=VALUE]... WEBFOLDER OUTPUT\n");
  return 2;
}

// Turns backslash pairs into the characters they stand for. A double backslash is consumed as one
// pair, so two backslashes followed by n give a backslash and the letter n, not a line feed. An
// unknown pair or a lone backslash at the end is copied unchanged.
std::string unescape(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size() &&
        (v[i + 1] == 'r' || v[i + 1] == 'n' || v[i + 1] == 't' || v[i + 1] == '\\')) {
      // Steps onto the letter of the pair; the loop's own increment then moves past it.
      const char c = v[++i];
      out.push_back(c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : '\\');
      continue;
    }
    out.push_back(v[i]);
  }
  return out;
}

// Splits at the first '=', so the value may itself contain more of them. The kind in the settings
// table decides how the value is read. A false result makes main end with status 2 before any
// folder is touched.
bool applySet(Settings& s, std::string_view assignment) {
  const std::size_t eq = assignment.find('=');
  if (eq == std::string_view::npos) return false;
  const std::string name(assignment.substr(0, eq));
  const std::string value = unescape(assignment.substr(eq + 1));
  const SettingRow* row = SettingsTable::find(name);
  if (!row) {
    std::fprintf(stderr, "check_tags_bench: no setting named %s\n", name.c_str());
    return false;
  }
  switch (row->kind) {
    case SettingKind::Bool: {
      // Any other word, and an empty value too, means off.
      const bool on = value == "1" || value == "true" || value == "on" || value == "yes";
      // Switching a radio setting on goes through setRadio, which gets only the name; switching it
      // off is a plain false.
      if (row->isRadio() && on)
        s.setRadio(name);
      else
        s.set(name, on);
      break;
    }
    case SettingKind::Int:
    case SettingKind::Choice:
      // A Choice is given by its number, not its label. Text that is not a number becomes 0.
      s.set(name, std::atoll(value.c_str()));
      break;
    case SettingKind::List: {
      std::vector<std::string> rows;
      std::size_t start = 0;
      // Empty items are dropped: "a,,b" gives the rows "a" and "b". The loop ends because start
      // always moves one past the comma or the end of the value. An empty value therefore sets an
      // empty list.
      while (start <= value.size()) {
        std::size_t end = value.find(',', start);
        if (end == std::string::npos) end = value.size();
        if (end > start) rows.push_back(value.substr(start, end - start));
        start = end + 1;
      }
      s.set(name, rows);
      break;
    }
    default:
      s.set(name, value);
  }
  return true;
}

struct Printer : RunObserver {
  long rows = 0;
  // The row is put together first and written by length, so a zero byte inside a cell does not cut
  // it short.
  void logRow(const LogListRow& row) override {
    ++rows;
    std::string line;
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      if (i) line.push_back('\t');
      line += row.cells[i];
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
};

// weakly_canonical resolves links and ".." but accepts a path whose last parts do not exist yet,
// as the output folder may not. If it reports an error, the path comes back as given.
std::string realPath(const std::string& p) {
  std::error_code ec;
  const fs::path r = fs::weakly_canonical(fs::absolute(p), ec);
  return ec ? p : r.string();
}

// The character after the prefix has to be a slash, so "/w/site2" does not count as lying within
// "/w/site". Both paths must come without a trailing slash.
bool within(const std::string& inner, const std::string& outer) {
  return inner == outer || (inner.size() > outer.size() &&
                            inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/');
}

// Used to leave images out of the run even if the FileExtensions setting lists their endings.
bool isImageName(const std::string& name) {
  for (const char* k : {".jpg", ".jpeg", ".jpe", ".jfif", ".jif", ".png"})
    if (text::endsWithCI(name, k)) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) != "check-tags") return usage();
  Settings settings = Settings::defaults();
  std::vector<std::string> positional;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--set" && i + 1 < argc) {
      // Settings are applied in the order given, so a later --set for the same name replaces an
      // earlier one.
      if (!applySet(settings, argv[++i])) return 2;
    } else if (a.rfind("--", 0) == 0) {
      // A --set without a value after it also ends here.
      return usage();
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return usage();
  const std::string web = realPath(positional[0]);
  const std::string outRoot = realPath(positional[1]);
  if (!platform::isDirectory(web)) {
    std::fprintf(stderr, "check_tags_bench: %s is not a folder\n", web.c_str());
    return 1;
  }
  const std::string webName = platform::baseName(web);
  const std::string dup = outRoot + "/" + webName;
  // Checked both ways and before any folder is made, so that nothing is created inside the web
  // folder. With the web folder /w/site and the output /w, dup would be /w/site itself and the run
  // is refused.
  if (within(dup, web) || within(web, dup)) {
    std::fprintf(stderr, "check_tags_bench: the output may not lie inside the web folder or hold it\n");
    return 1;
  }
  if (auto r = platform::makeDirectories(dup); !r) {
    std::fprintf(stderr, "check_tags_bench: cannot make %s: %s\n", dup.c_str(), r.error.c_str());
    return 1;
  }

  const std::vector<std::string>& extensions = settings.getList("FileExtensions");
  std::vector<std::string> files;
  int levels = 1;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(web, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] == '.') {
      // Without this the iterator would still enter the hidden folder after the continue.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    // The link test is needed because is_regular_file follows links and would accept a link to a
    // file.
    if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
    if (isImageName(name) || !GlobalThings::ThisFileOK(it->path().string(), extensions)) continue;
    files.push_back(it->path().string());
    // depth() is 0 for a file directly in the web folder, hence the 1 added: a/b/x.html has depth
    // 2 and counts as level 3.
    levels = std::max(levels, it.depth() + 1);
  }
  // The iterator promises no order; sorting keeps the log rows comparable between runs.
  std::sort(files.begin(), files.end());

  tags::TagCheckContext context;
  // These folder paths are passed with a trailing slash, while web, dup and outRoot are kept
  // without one for within() and for cutting relative paths.
  context.webFolderPath = web + "/";
  context.webFolderName = webName;
  context.duplicatePath = dup + "/";
  context.savePath = outRoot + "/";
  context.scope = links::Scope::WebFolder;
  context.totalLevels = levels;
  tags::CheckTagsModule module(context);

  Printer printer;
  long checked = 0, written = 0;
  long long bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& path : files) {
    std::string content;
    if (!platform::readFile(path, content)) {
      // This line goes to stdout among the log rows but is not counted in rows=, and the file
      // still counts in files=.
      std::printf("%s\t(unreadable)\n", path.c_str());
      continue;
    }
    bytes += static_cast<long long>(content.size());
    // Skips the web folder and the slash after it. With web as /w/site, 7 characters long,
    // /w/site/a/b.html gives a/b.html.
    const std::string rel = path.substr(web.size() + 1);
    const auto r = module.CheckTags(path, content, rel, settings, printer);
    if (r.htmlLike) ++checked;
    if (r.written) ++written;
    // Unlike an unreadable file, this ends the whole run with status 1 and without the summary
    // line.
    if (r.unexpectedError) {
      std::fprintf(stderr, "check_tags_bench: %s (%s)\n", r.errorMessage.c_str(), rel.c_str());
      return 1;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("files=%zu checked=%ld written=%ld rows=%ld bytes=%lld seconds=%.3f pages_per_s=%.0f mb_per_s=%.2f\n",
              files.size(), checked, written, printer.rows, bytes, seconds,
              seconds > 0 ? static_cast<double>(files.size()) / seconds : 0.0,
              seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0);
  return 0;
}
