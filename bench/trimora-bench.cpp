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
//   optimize and check-tags take --smart too: Smart Handling ticked, so the
//   run handles only the files its mode takes (--set DateTime=true, the
//   default, compares each file's date with its copy's in OUTPUT).
//   Every function takes --keep FOLDER and --threads N: the run's worker threads (by default
//   one per hardware thread, as the program runs); each summary line ends
//   with threads=N cpu_seconds=C (the process's user and system time).
//   trimora-bench table [--rounds N] [--against OTHER] [--only FUNCTION,...] [--set NAME=VALUE]... WEBFOLDER
//       The scaling at a glance: runs each function over WEBFOLDER on 1, 2,
//       4 and 8 workers, each run a process of its own, and prints a table
//       of the median wall time (the run's own), CPU time (user and system,
//       the whole process), the speed-up and CPU against one worker, the
//       cores busy on average and the peak memory (resident set). The output
//       folder is made by an untimed first run and reused, as a duplicate
//       that exists already is. --rounds N (default 3) runs each N times.
//       --against OTHER runs the trimora-bench program OTHER (another build)
//       just before each run of this one, with the same arguments, and
//       prints both side by side. --only picks functions (optimize,
//       check-tags, check-links); --set goes to every run.
//   trimora-bench generate FOLDER PAGES PAGE_BYTES
//       Writes a web folder of PAGES pages of about PAGE_BYTES each, in
//       subfolders of 100 pages, with scripts, styles and server code.
//
// In --set values, "\r", "\n" and "\t" stand for the control characters.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
               "usage: trimora-bench optimize [--threads N] [--keep FOLDER] [--smart] [--set NAME=VALUE]... [--prefs FILE] WEBFOLDER OUTPUT\n"
               "       trimora-bench check-tags [--threads N] [--keep FOLDER] [--smart] [--set NAME=VALUE]... [--prefs FILE] WEBFOLDER OUTPUT\n"
               "       trimora-bench check-links [--external] [--threads N] [--keep FOLDER] [--set NAME=VALUE]... [--prefs FILE] WEBFOLDER\n"
               "       trimora-bench table [--rounds N] [--against OTHER] [--only FUNCTION,...] [--set NAME=VALUE]... WEBFOLDER\n"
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
  void afterLastRow(RunContext& c) override { inner.afterLastRow(c); }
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
  bool external = false, smart = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--external" && functionIndex == 2)
      external = true;
    else if (a == "--smart" && functionIndex != 2)
      smart = true;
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
  input.smartHandlingOn = smart;
  input.webFolderPath = web + "/";
  input.webFolders = {{webName, web + "/"}};
  input.outputPath = outRoot + "/";
  input.dataFolder = prefsFolder;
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

// ---------------------------------------------------------------- table

extern "C" char** environ;

struct Measure {
  bool ok = false;
  double wall = 0;   // the run's own seconds, as its summary line gives them
  double cpu = 0;    // user and system time of the whole process
  double peakMB = 0;  // its largest resident set
};

// Runs `program args...` with its output in `out`, and measures it.
Measure measureRun(const std::string& program, const std::vector<std::string>& args,
                   const std::string& out) {
  Measure m;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return m;
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return m;
  m.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  m.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  // The run's seconds from the last line of its figures.
  std::string text;
  platform::readFile(out, text);
  const std::size_t at = text.rfind(" seconds=");
  if (at == std::string::npos) return m;
  m.wall = std::atof(text.c_str() + at + 9);
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

double middle(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Cell {
  std::vector<Measure> rounds;
  Measure median() const {
    Measure m;
    std::vector<double> w, c, p;
    for (const Measure& r : rounds) {
      if (!r.ok) continue;
      w.push_back(r.wall);
      c.push_back(r.cpu);
      p.push_back(r.peakMB);
    }
    m.ok = !w.empty();
    m.wall = middle(w);
    m.cpu = middle(c);
    m.peakMB = middle(p);
    return m;
  }
};

int table(int argc, char** argv) {
  int rounds = 3;
  std::string against;
  std::vector<std::string> functions = {"optimize", "check-tags", "check-links"};
  std::vector<std::string> sets;
  std::vector<std::string> positional;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--against" && i + 1 < argc)
      against = argv[++i];
    else if (a == "--only" && i + 1 < argc) {
      functions.clear();
      const std::string list = argv[++i];
      for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) functions.push_back(list.substr(start, end - start));
        start = end + 1;
      }
    } else if (a == "--set" && i + 1 < argc) {
      sets.push_back("--set");
      sets.push_back(argv[++i]);
    } else if (a.rfind("--", 0) == 0)
      return usage();
    else
      positional.push_back(a);
  }
  if (positional.size() != 1) return usage();
  for (const std::string& f : functions)
    if (f != "optimize" && f != "check-tags" && f != "check-links") return usage();
  const std::string web = platform::canonicalPath(positional[0]);
  if (!platform::isDirectory(web)) {
    std::fprintf(stderr, "trimora-bench: %s is not a folder\n", web.c_str());
    return 1;
  }
  const std::string self = platform::canonicalPath("/proc/self/exe");
  if (!against.empty()) {
    against = platform::canonicalPath(against);
    if (!platform::isRegularFile(against)) {
      std::fprintf(stderr, "trimora-bench: no program %s\n", against.c_str());
      return 1;
    }
  }
  platform::TempFolder scratch;
  if (!scratch.ok()) {
    std::fprintf(stderr, "trimora-bench: %s\n", scratch.error().c_str());
    return 1;
  }
  struct Program {
    std::string label, path, outFolder;
  };
  std::vector<Program> programs;
  if (!against.empty()) programs.push_back({"other", against, scratch.path() + "other"});
  programs.push_back({"this", self, scratch.path() + "this"});
  const unsigned workers[] = {1, 2, 4, 8};
  const std::string log = scratch.path() + "run.txt";

  std::printf("%s\n", web.c_str());
  for (const std::string& function : functions) {
    // Each program's output folder is made by a first run, not timed.
    auto argsFor = [&](const Program& p, unsigned threads) {
      std::vector<std::string> args = {function, "--threads", std::to_string(threads)};
      args.insert(args.end(), sets.begin(), sets.end());
      args.push_back(web);
      if (function != "check-links") args.push_back(p.outFolder);
      return args;
    };
    for (const Program& p : programs) {
      platform::makeDirectories(p.outFolder);
      measureRun(p.path, argsFor(p, 8), log);
    }
    std::vector<std::array<Cell, 4>> cells(programs.size());
    for (int r = 0; r < rounds; ++r)
      for (std::size_t w = 0; w < 4; ++w)
        for (std::size_t p = 0; p < programs.size(); ++p)
          cells[p][w].rounds.push_back(measureRun(programs[p].path, argsFor(programs[p], workers[w]), log));
    std::printf("\n%-11s %-6s %7s %9s %8s %8s %9s %6s %8s\n", function.c_str(), "", "workers", "wall s",
                "cpu s", "speed-up", "cpu/1w", "busy", "peak MB");
    for (std::size_t p = 0; p < programs.size(); ++p) {
      const Measure one = cells[p][0].median();
      for (std::size_t w = 0; w < 4; ++w) {
        const Measure m = cells[p][w].median();
        if (!m.ok) {
          std::printf("%-11s %-6s %7u   (failed)\n", "", programs[p].label.c_str(), workers[w]);
          continue;
        }
        std::printf("%-11s %-6s %7u %9.3f %8.3f %7.2fx %8.2fx %6.2f %8.0f\n", "", programs[p].label.c_str(),
                    workers[w], m.wall, m.cpu, m.wall > 0 ? one.wall / m.wall : 0.0,
                    one.cpu > 0 ? m.cpu / one.cpu : 0.0, m.wall > 0 ? m.cpu / m.wall : 0.0, m.peakMB);
      }
    }
    std::fflush(stdout);
  }
  // The machine's load while it ran: scaling figures taken on a busy
  // machine say little.
  std::string load;
  platform::readFile("/proc/loadavg", load);
  std::printf("\nmedians of %d rounds; load average at the end: %s", rounds, load.c_str());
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
  if (command == "table") return table(argc, argv);
  return usage();
}
