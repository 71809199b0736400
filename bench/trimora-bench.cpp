// Runs one of the program's three functions over a whole web folder through
// the real processing run and reports speed.
//
//   trimora-bench optimize [--set NAME=VALUE]... [--prefs FILE] WEBFOLDER OUTPUT
//       Optimizes every eligible file of WEBFOLDER into OUTPUT/<web folder
//       name>/ with the default settings (changed by the preferences file,
//       then by each --set), prints every log row (cells separated by TAB)
//       and one summary line:
//       files=N bytes_before=B bytes_after=A saved=S seconds=T mb_per_s=R
//       It exits with 1 when the run stopped on an error or a file or folder
//       could not be read or written (a full disk among the causes); every
//       function does.
//       The real processing run does the walk; its own rows (headings,
//       summary) are printed too. WEBFOLDER is only read; the run's backup
//       and history log go to a private temporary folder, so no preferences
//       folder is read or written (a preferences file is read only when given).
//       --keep FOLDER puts them in FOLDER instead ("Trimora Backup/" and
//       "Trimora Logs/" inside it, made when missing), where they stay.
//   trimora-bench check-tags [--set NAME=VALUE]... [--prefs FILE] WEBFOLDER OUTPUT
//       "Check (and Complete) Tags" the same way; completed pages go to
//       OUTPUT/<web folder name>/.
//   trimora-bench check-links [--external] [--set NAME=VALUE]... [--prefs FILE] WEBFOLDER
//       "Check for Broken Links": prints the broken-link rows. --external
//       also asks the external links' servers (no connection test first).
//   Both end with one line
//       files=N bytes=B rows=R seconds=T pages_per_s=P mb_per_s=M
//   (the link check adds links=L links_per_s=K external=E requests=Q).
//   Every function takes --keep FOLDER and --threads N: the run's worker threads (by default
//   one per hardware thread, as the program runs); each summary line ends
//   with threads=N cpu_seconds=C (the process's user and system time).
//   trimora-bench generate FOLDER PAGES PAGE_BYTES
//       Writes a web folder of PAGES pages of about PAGE_BYTES each, in
//       subfolders of 100 pages, with scripts, styles and server code.
//
// In --set values, "\r", "\n" and "\t" stand for the control characters.

#include <sys/resource.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Dialogs.h"
#include "app/PrefFileItem.h"
#include "app/RunObserver.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "platform/System.h"
#include "checkers/links/LinkCheckCall.h"
#include "checkers/tags/TagCheckCall.h"
#include "checkers/links/ConnectionTest.h"
#include "processing/OptimizeCall.h"
#include "processing/Run.h"
#include "processing/RunContext.h"
#include "processing/WorkerPool.h"
#include "settings/Settings.h"
#include "settings/SettingsTable.h"
#include "settings/WebFolderRecords.h"

using namespace trimora;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: trimora-bench optimize [--threads N] [--keep FOLDER] [--set NAME=VALUE]... [--prefs FILE] WEBFOLDER OUTPUT\n"
               "       trimora-bench check-tags [--threads N] [--keep FOLDER] [--set NAME=VALUE]... [--prefs FILE] WEBFOLDER OUTPUT\n"
               "       trimora-bench check-links [--external] [--threads N] [--keep FOLDER] [--set NAME=VALUE]... [--prefs FILE] WEBFOLDER\n"
               "       trimora-bench generate FOLDER PAGES PAGE_BYTES\n");
  return 2;
}

std::string unescape(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      const char c = v[i + 1];
      if (c == 'r' || c == 'n' || c == 't' || c == '\\') {
        out.push_back(c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : '\\');
        ++i;
        continue;
      }
    }
    out.push_back(v[i]);
  }
  return out;
}

bool applySet(Settings& s, std::string_view assignment) {
  const std::size_t eq = assignment.find('=');
  if (eq == std::string_view::npos) return false;
  const std::string name(assignment.substr(0, eq));
  const std::string value = unescape(assignment.substr(eq + 1));
  const SettingRow* row = SettingsTable::find(name);
  if (!row) {
    std::fprintf(stderr, "trimora-bench: no setting named %s\n", name.c_str());
    return false;
  }
  switch (row->kind) {
    case SettingKind::Bool: {
      const bool on = value == "1" || value == "true" || value == "on" || value == "yes";
      if (row->isRadio() && on)
        s.setRadio(name);
      else
        s.set(name, on);
      break;
    }
    case SettingKind::Int:
    case SettingKind::Choice:
      s.set(name, std::atoll(value.c_str()));
      break;
    case SettingKind::List: {
      std::vector<std::string> rows;
      std::size_t start = 0;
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
  std::size_t rows = 0;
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

// Questions of the run are answered with their action button; messages go
// to the error output.
struct AnswerAll : Dialogs {
  DialogButton show(const DialogRequest& request) override {
    std::fprintf(stderr, "trimora-bench: %s %s\n", std::string(request.message).c_str(),
                 std::string(request.explanation).c_str());
    return DialogButton::Action;
  }
};

// Counts what the run hands the function, for the figures.
struct Counting : PerFileCall {
  explicit Counting(PerFileCall& inner) : inner(inner) {}
  PerFileCall& inner;
  std::atomic<long> files = 0;
  std::atomic<long long> bytes = 0;
  bool concurrent() const override { return inner.concurrent(); }
  bool writesInTurn() const override { return inner.writesInTurn(); }
  FileOutcome startRun(RunContext& c) override { return inner.startRun(c); }
  FileOutcome beginRun(RunContext& c) override { return inner.beginRun(c); }
  void finishRun(RunContext& c) override { inner.finishRun(c); }
  void endRun(RunContext& c) override { inner.endRun(c); }
  FileOutcome handle(const FileItem& file, std::string text, std::string relPath,
                     RunContext& c) override {
    ++files;
    bytes += static_cast<long long>(file.isImage ? file.size : text.size());
    return inner.handle(file, std::move(text), std::move(relPath), c);
  }
};

// Stands in for the connection test: the bench is told which servers to ask.
struct NoConnectionTest : ConnectionTest {
  ProbeResult probe(const std::string&, std::chrono::milliseconds, std::stop_token) override {
    return ProbeResult::Answered;
  }
};

int runFunction(int functionIndex, int argc, char** argv) {
  Settings settings = Settings::defaults();
  std::vector<std::string> sets;
  std::string prefsFile;
  std::string keepFolder;
  std::vector<std::string> positional;
  bool external = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--external" && functionIndex == 2)
      external = true;
    else if (a == "--set" && i + 1 < argc)
      sets.push_back(argv[++i]);
    else if (a == "--threads" && i + 1 < argc)
      sets.push_back(std::string("WorkerThreads=") + argv[++i]);
    else if (a == "--prefs" && i + 1 < argc)
      prefsFile = argv[++i];
    else if (a == "--keep" && i + 1 < argc)
      keepFolder = argv[++i];
    else if (a.rfind("--", 0) == 0)
      return usage();
    else
      positional.push_back(a);
  }
  // The link check writes nothing: its duplicate goes to a scratch folder.
  platform::TempFolder scratch;
  if (functionIndex == 2) positional.push_back(scratch.path() + "output");
  if (positional.size() != 2) return usage();
  const std::string web = platform::canonicalPath(positional[0]);
  const std::string outRoot = platform::canonicalPath(positional[1]);
  if (!platform::isDirectory(web)) {
    std::fprintf(stderr, "trimora-bench: %s is not a folder\n", web.c_str());
    return 1;
  }
  const std::string webName = platform::baseName(web);
  const std::string dup = outRoot + "/" + webName;
  if (platform::isSameOrInside(dup, web) || platform::isSameOrInside(web, dup)) {
    std::fprintf(stderr, "trimora-bench: the output may not lie inside the web folder or hold it\n");
    return 1;
  }

  if (!prefsFile.empty()) {
    if (!platform::isRegularFile(prefsFile)) {
      std::fprintf(stderr, "trimora-bench: no preferences file %s\n", prefsFile.c_str());
      return 1;
    }
    PrefFileItem prefs;
    prefs.load(platform::parentPath(platform::canonicalPath(prefsFile)), platform::baseName(prefsFile));
    settings.load(prefs);
    std::string prefStr, pref3Str;
    loadWebFolderLists(prefs, prefStr, pref3Str);
    applyWebFolderRecords(settings, webName, prefStr, pref3Str);
  }
  for (const std::string& s : sets)
    if (!applySet(settings, s)) return 2;
  if (functionIndex == 2) settings.set("ExternalLinkChecking", external);

  if (platform::FileResult r = platform::makeDirectories(outRoot); !r) {
    std::fprintf(stderr, "trimora-bench: cannot make %s: %s\n", outRoot.c_str(), r.error.c_str());
    return 1;
  }

  // The real processing run over the whole web folder, with a private
  // preferences folder for its backup and history log (or the one asked for).
  platform::TempFolder privateFolder;
  std::string prefsFolder = privateFolder.path();
  if (!keepFolder.empty()) {
    if (platform::FileResult r = platform::makeDirectories(keepFolder); !r) {
      std::fprintf(stderr, "trimora-bench: cannot make %s: %s\n", keepFolder.c_str(), r.error.c_str());
      return 1;
    }
    prefsFolder = platform::canonicalPath(keepFolder) + "/";
  } else if (!privateFolder.ok()) {
    std::fprintf(stderr, "trimora-bench: %s\n", privateFolder.error().c_str());
    return 1;
  }
  platform::makeDirectories(prefsFolder + "Trimora Logs");
  RunInput input;
  input.function = static_cast<RunFunction>(functionIndex);
  input.scope = RunScope::WebFolder;
  input.webFolderPath = web + "/";
  input.webFolders = {{webName, web + "/"}};
  input.outputPath = outRoot + "/";
  input.preferencesFolder = prefsFolder;
  input.logPath = prefsFolder + "Trimora Logs/";

  Printer printer;
  AnswerAll dialogs;
  NoConnectionTest noConnectionTest;
  OptimizeCall optimizeCall;
  tags::TagCheckCall tagCall;
  links::LinkCheckCall linkCall(&noConnectionTest);
  PerFileCall* const functions[] = {&optimizeCall, &tagCall, &linkCall};
  Counting call(*functions[functionIndex]);
  std::array<PerFileCall*, 3> calls{};
  calls[static_cast<std::size_t>(functionIndex)] = &call;
  const auto start = std::chrono::steady_clock::now();
  bool failed = false;
  {
    trimora::Run run(settings, input, printer, dialogs, calls);
    run.run();
    failed = run.context().saveOptFileError || run.context().failedItems > 0;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const unsigned threads = workerCount(settings.getInt("WorkerThreads"));
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  if (functionIndex == 0) {
    const OptimizeRun& totals = optimizeCall.optimizeRun();
    const double mb = static_cast<double>(totals.bytesBefore) / 1e6;
    std::printf("files=%ld bytes_before=%lld bytes_after=%lld saved=%lld seconds=%.3f mb_per_s=%.2f"
                " threads=%u cpu_seconds=%.3f\n",
                totals.files, totals.bytesBefore, totals.bytesAfter, totals.totalSaved, seconds,
                seconds > 0 ? mb / seconds : 0.0, threads, cpu);
    // A run that stopped on an error, or wrote some file not, did not succeed.
    return failed || totals.SaveOptFileError ? 1 : 0;
  }
  const double mb = static_cast<double>(call.bytes) / 1e6;
  std::printf("files=%ld bytes=%lld rows=%zu seconds=%.3f pages_per_s=%.0f mb_per_s=%.2f",
              call.files.load(), call.bytes.load(), printer.rows, seconds,
              seconds > 0 ? static_cast<double>(call.files) / seconds : 0.0,
              seconds > 0 ? mb / seconds : 0.0);
  if (functionIndex == 2) {
    const auto counted = linkCall.counters();
    std::printf(" links=%zu links_per_s=%.0f external=%zu requests=%zu", counted.linksChecked,
                seconds > 0 ? static_cast<double>(counted.linksChecked) / seconds : 0.0,
                counted.externalLinks, counted.requestsSent);
  }
  std::printf(" threads=%u cpu_seconds=%.3f\n", threads, cpu);
  return failed ? 1 : 0;
}

int generate(int argc, char** argv) {
  if (argc != 5) return usage();
  const std::string folder = argv[2];
  const long pages = std::atol(argv[3]);
  const std::size_t bytes = static_cast<std::size_t>(std::atoll(argv[4]));
  const std::string unit =
      "<div class=\"c\">  <p>Some text,\t<b>bold</b>   and <a href=\"http://example.com\">a link</a></p>\r\n"
      "\r\n"
      "<script type=\"text/javascript\">\r\n  // a comment\r\n  var a = 1 < 2; /* more */\r\n</script>\r\n"
      "<style type=\"text/css\">\r\n  p { margin : 0px ; color: #ffffff }\r\n</style>\r\n"
      "<pre>  keep\r\n\r\n  this</pre>\r\n<!-- a comment -->\r\n"
      "<?php echo $a; // php ?>\r\n</div>\r\n";
  std::string page = "<html><head><title>t</title></head><body>\r\n";
  while (page.size() < bytes) page += unit;
  page += "</body></html>\r\n";
  for (long i = 0; i < pages; ++i) {
    const std::string path =
        folder + "/s" + std::to_string(i / 100) + "/page" + std::to_string(i) + ".html";
    platform::makeDirectories(platform::parentPath(path));
    if (!platform::writeFileAtomic(path, page)) {
      std::fprintf(stderr, "trimora-bench: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // As the program sets it up.
  platform::tuneAllocatorForRuns();
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "optimize") return runFunction(0, argc, argv);
  if (command == "check-tags") return runFunction(1, argc, argv);
  if (command == "check-links") return runFunction(2, argc, argv);
  if (command == "generate") return generate(argc, argv);
  return usage();
}
