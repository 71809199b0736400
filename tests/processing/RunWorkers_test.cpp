// A run whose files go to several workers ends as a run that handles them
// one after another: on a failed file, on a stop, with its rows, messages
// and history log in the walk's order.

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <chrono>
#include <thread>

#include "app/ScriptedDialogs.h"
#include "processing/RunTestSupport.h"
#include "support/ListingFaults.h"

namespace trimora {
namespace {

// A function that may handle files side by side: one row per file, and
// what a test scripts for a file of a given name.
struct SideBySide : PerFileCall {
  std::function<FileOutcome(const std::string& relPath, RunContext&)> onFile;
  std::mutex m;
  std::set<std::thread::id> threads;
  std::map<std::string, std::uint64_t> sizes;  // what each file arrived with
  // With inTurn, a file "writes" (is added to written) once its turn has come.
  bool inTurn = false;
  std::set<std::string> written;

  bool concurrent() const override { return true; }
  bool writesInTurn() const override { return inTurn; }
  FileOutcome handle(const FileItem& file, std::string, std::string relPath,
                     RunContext& ctx) override {
    {
      std::lock_guard l(m);
      threads.insert(std::this_thread::get_id());
      sizes[relPath] = file.size;
    }
    LogListRow row;
    row.itemPath = file.path;
    row.cells = {relPath, "2 unbalanced tags"};
    ctx.addRow(row);
    if (relPath == "f03.html") ctx.setBold(ctx.rowCount() - 1, 1);
    const FileOutcome outcome = onFile ? onFile(relPath, ctx) : FileOutcome::Done;
    if (inTurn && (!ctx.writeTurn || ctx.writeTurn())) {
      std::lock_guard l(m);
      written.insert(relPath);
    }
    return outcome;
  }
};

struct Ended {
  std::vector<LogListRow> rows;
  std::vector<std::pair<std::size_t, int>> bold;
  std::vector<std::string> messages;
  std::string historyLog;
  RunEndReport report;
  std::vector<bool> wheel;
  std::vector<std::pair<std::string, std::string>> labelledStatuses;
};

class RunWorkers : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 40; ++i) {
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      site.file("Sites/Shop/f" + n + ".html");
    }
  }
  Ended run(int workers, std::stop_token stop = {}) {
    ::unlink((site.logs + "TagCheckerLog").c_str());
    Settings settings = testing::runSettings();
    settings.set("WorkerThreads", static_cast<long long>(workers));
    RunInput input = testing::webFolderRun(site, RunFunction::CheckTags);
    testing::Recorder observer;
    ScriptedDialogs dialogs;
    trimora::Run r(settings, input, observer, dialogs, {nullptr, &call, nullptr});
    r.run(stop);
    Ended e;
    e.rows = observer.rows;
    e.bold = observer.bold;
    for (const DialogRequest& d : dialogs.shown()) e.messages.push_back(d.message + "|" + d.explanation);
    e.historyLog = testing::Site::read(site.logs + "TagCheckerLog");
    e.report = observer.report;
    e.wheel = observer.wheel;
    e.labelledStatuses = observer.labelledStatuses;
    return e;
  }
  static std::vector<std::string> labels(const Ended& e) {
    std::vector<std::string> out;
    for (const LogListRow& r : e.rows) out.push_back(r.cells.at(0));
    return out;
  }
  static void expectSame(const Ended& one, const Ended& many) {
    EXPECT_EQ(labels(one), labels(many));
    EXPECT_EQ(one.bold, many.bold);
    EXPECT_EQ(one.messages, many.messages);
    EXPECT_EQ(one.historyLog, many.historyLog);
    EXPECT_EQ(one.report.ending, many.report.ending);
    EXPECT_EQ(one.report.stoppedByUser, many.report.stoppedByUser);
    EXPECT_EQ(one.report.abortedByProgram, many.report.abortedByProgram);
  }

  testing::Site site;
  SideBySide call;
};

TEST_F(RunWorkers, RowsJoinInTheWalksOrderOnSeveralThreads) {
  const Ended one = run(1);
  EXPECT_EQ(call.threads.size(), 1u);
  call.threads.clear();
  // Files that take a moment each, so that one worker cannot have done
  // them all before the others wake.
  call.onFile = [](const std::string&, RunContext&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    return FileOutcome::Done;
  };
  const Ended many = run(8);
  EXPECT_GT(call.threads.size(), 1u);
  ASSERT_EQ(one.rows.size(), 40u);
  EXPECT_EQ(one.rows.front().cells[0], "f00.html");
  EXPECT_EQ(one.bold, (std::vector<std::pair<std::size_t, int>>{{3, 1}}));
  expectSame(one, many);
}

TEST_F(RunWorkers, AStepShowsBesideItsOwnFilesName) {
  // f00 names itself, f01 names itself after it, then f00 shows its step:
  // the file label must say f00 again beside it.
  std::mutex m;
  std::condition_variable moved;
  int stage = 0;
  auto until = [&](int s) {
    std::unique_lock l(m);
    moved.wait_for(l, std::chrono::seconds(10), [&] { return stage >= s; });
  };
  auto to = [&](int s) {
    std::lock_guard l(m);
    stage = s;
    moved.notify_all();
  };
  call.onFile = [&](const std::string& relPath, RunContext& ctx) {
    if (relPath == "f00.html") {
      ctx.observer.fileLabel(relPath);
      to(1);
      until(2);
      ctx.observer.status("step of f00.html");
    } else if (relPath == "f01.html") {
      until(1);
      ctx.observer.fileLabel(relPath);
      ctx.observer.status("step of f01.html");
      to(2);
    }
    return FileOutcome::Done;
  };
  const Ended e = run(2);
  int steps = 0;
  for (const auto& [label, status] : e.labelledStatuses)
    if (status.starts_with("step of ")) {
      ++steps;
      EXPECT_EQ(status, "step of " + label);
    }
  EXPECT_EQ(steps, 2);
}

TEST_F(RunWorkers, ItemsNotHandledKeepTheirPlaceAndTheEndSaysHowMany) {
  // A folder that cannot be read and a name the duplicate already has get
  // their rows where the walk met them, whatever the threads; the run's
  // end says that something went wrong.
  site.file("Sites/Shop/f20x/a.html");
  site.file("Sites/Shop/f30.html ");  // meets f30.html in the duplicate
  testing::ListingFaults faults;
  faults.fail(site.web + "f20x/");
  call.onFile = [](const std::string&, RunContext&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    return FileOutcome::Done;
  };
  const Ended one = run(1);
  const Ended many = run(8);
  expectSame(one, many);
  const std::vector<std::string> walked = labels(one);
  ASSERT_EQ(walked.size(), 43u);
  EXPECT_EQ(walked[20], "f20.html");
  EXPECT_EQ(walked[21], "Shop/f20x/");
  EXPECT_EQ(one.rows[21].cells.at(1), "Not handled: the folder could not be read (Permission denied)");
  EXPECT_EQ(walked[32], "Shop/f30.html ");
  EXPECT_EQ(walked.back(), "- 2 items could not be handled: their rows say why -");
  EXPECT_EQ(one.bold.back(), (std::pair<std::size_t, int>{42, 0}));
  EXPECT_EQ(one.report.failedItems, 2);
  EXPECT_EQ(one.report.status, "Finished - 2 items could not be handled");
  // Not part of the logs: the rows themselves are.
  EXPECT_NE(one.historyLog.find("f20x/"), std::string::npos);
  EXPECT_EQ(one.historyLog.find("could not be handled"), std::string::npos);
}

TEST_F(RunWorkers, TheLastFilesOwnWorkSpreadsOverTheWorkersLeftIdle) {
  // The workers done with the files before f39 take the tasks it spreads.
  testing::WaitForASecondThread tasks;
  unsigned offered = 0;
  bool lent = false;
  call.onFile = [&](const std::string& rel, RunContext& ctx) {
    if (rel != "f39.html") return FileOutcome::Done;
    lent = ctx.threads != nullptr;
    if (!ctx.threads) return FileOutcome::Done;
    offered = ctx.threads->threads();
    ctx.threads->spread(16, offered, std::ref(tasks));
    return FileOutcome::Done;
  };
  const Ended many = run(4);
  EXPECT_TRUE(lent);
  EXPECT_EQ(offered, 4u);
  EXPECT_GE(tasks.used.size(), 2u);
  // One worker: the run handles its files itself and lends none.
  const Ended one = run(1);
  EXPECT_FALSE(lent);
  expectSame(one, many);
}

TEST_F(RunWorkers, AFileArrivesWithItsResourceForkBytesOnEveryThreadCount) {
  // An AppleDouble companion counts; a "._" file of other data is someone's own.
  site.file("Sites/Shop/._f05.html", std::string("\x00\x05\x16\x07", 4) + "sixteen bytes...");
  site.file("Sites/Shop/._f06.html", "not AppleDouble data");
  const std::uint64_t page = std::string("<html></html>").size();
  for (int workers : {1, 8}) {
    SCOPED_TRACE(workers);
    call.sizes.clear();
    run(workers);
    ASSERT_EQ(call.sizes.size(), 40u) << "the companions themselves are not handled";
    EXPECT_EQ(call.sizes["f05.html"], page + 20);
    EXPECT_EQ(call.sizes["f06.html"], page);
    EXPECT_EQ(call.sizes["f07.html"], page);
  }
}

TEST_F(RunWorkers, AFailedFileEndsTheRunWhereASequentialRunEnds) {
  struct Case {
    const char* name;
    bool throws;
  };
  for (const Case c : {Case{"failed", false}, Case{"threw", true}}) {
    SCOPED_TRACE(c.name);
    call.onFile = [&](const std::string& rel, RunContext&) {
      if (rel == "f17.html") {
        if (c.throws) throw std::runtime_error("broken page");
        return FileOutcome::Failed;
      }
      return FileOutcome::Done;
    };
    const Ended one = run(1);
    const Ended many = run(8);
    ASSERT_EQ(one.rows.size(), 18u + 1u);
    EXPECT_EQ(one.rows.back().cells[0], "- Aborted by program -");
    EXPECT_EQ(one.messages.size(), c.throws ? 1u : 0u);
    expectSame(one, many);
  }
}

TEST_F(RunWorkers, TheBusyWheelTurnsWhileAnyFileAtWorkWantsIt) {
  call.onFile = [](const std::string&, RunContext& ctx) {
    ctx.observer.progressWheel(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ctx.observer.progressWheel(false);
    return FileOutcome::Done;
  };
  for (int workers : {1, 8}) {
    SCOPED_TRACE(workers);
    const std::vector<bool> wheel = run(workers).wheel;
    // Shown and hidden in turn, hidden at the end: files side by side do
    // not hide it from each other.
    ASSERT_FALSE(wheel.empty());
    for (std::size_t i = 0; i < wheel.size(); ++i) EXPECT_EQ(wheel[i], i % 2 == 0) << i;
    EXPECT_FALSE(wheel.back());
    if (workers == 1) {
      EXPECT_EQ(wheel.size(), 80u);
    }
  }
}

TEST_F(RunWorkers, AStopKeepsTheFilesDoneBeforeIt) {
  // The stop comes while f10 is handled. On one thread f10 still finishes
  // and no later file begins; on several, earlier files may still be at
  // work then, so the run keeps the files done before the stop: f00 up to
  // at most f10, in order, and nothing after them.
  auto stopAtTen = [&](std::stop_source& stop) {
    call.onFile = [&stop](const std::string& rel, RunContext&) {
      if (rel == "f10.html") stop.request_stop();
      return FileOutcome::Done;
    };
  };
  std::stop_source first, second;
  stopAtTen(first);
  const Ended one = run(1, first.get_token());
  stopAtTen(second);
  const Ended many = run(8, second.get_token());
  ASSERT_EQ(one.rows.size(), 11u + 1u);
  for (const Ended* e : {&one, &many}) {
    const std::vector<std::string> got = labels(*e);
    ASSERT_GE(got.size(), 2u);
    ASSERT_LE(got.size(), 12u);
    EXPECT_EQ(got.back(), "- Aborted by user -");
    std::string kept;
    for (std::size_t i = 0; i + 1 < got.size(); ++i) {
      EXPECT_EQ(got[i], labels(one)[i]) << "row " << i;
      kept += got[i] + "\t2 unbalanced tags\n";
    }
    EXPECT_NE(e->historyLog.find("\n\n" + kept + "- Aborted by user -\n"), std::string::npos)
        << e->historyLog;
    EXPECT_TRUE(e->report.stoppedByUser);
  }
}

TEST_F(RunWorkers, ALongFileBegunAheadWritesOnlyInItsTurn) {
  // f35 is long: a worker takes it before the files ahead of it, which
  // take a while each. Without a stop it joins in its place; with a stop
  // it writes only when every file before it had begun by then, so what is
  // written is always the first files of the walk, and the rows are the
  // first of those.
  site.file("Sites/Shop/f35.html", std::string(std::size_t{1} << 20, 'x'));
  call.inTurn = true;
  const Ended one = run(1);
  std::set<std::string> all;
  for (const std::string& label : labels(one)) all.insert(label);
  ASSERT_EQ(all.size(), 40u);
  EXPECT_EQ(call.written, all);

  auto slowly = [&](std::stop_source* stop) {
    call.onFile = [stop](const std::string& rel, RunContext&) {
      if (rel == "f35.html") {
        if (stop) stop->request_stop();
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      return FileOutcome::Done;
    };
  };
  slowly(nullptr);
  call.written.clear();
  expectSame(one, run(3));
  EXPECT_EQ(call.written, all);

  for (int workers : {2, 3, 8}) {
    SCOPED_TRACE(workers);
    std::stop_source stop;
    slowly(&stop);
    call.written.clear();
    const Ended many = run(workers, stop.get_token());
    const std::vector<std::string> got = labels(many);
    ASSERT_GE(got.size(), 1u);
    // The run's last row; alone when the stop came before any file was kept.
    EXPECT_EQ(got.back(), got.size() == 1 ? "- Aborted by user" : "- Aborted by user -");
    for (std::size_t i = 0; i + 1 < got.size(); ++i) EXPECT_EQ(got[i], labels(one)[i]) << i;
    std::size_t prefix = 0;  // the files written, counted from the first of the walk
    while (prefix < 40 && call.written.count(labels(one)[prefix])) ++prefix;
    EXPECT_EQ(call.written.size(), prefix) << "a file written after one that was not";
    EXPECT_GE(prefix + 1, got.size()) << "a row of a file that was not written";
  }
}

}  // namespace
}  // namespace trimora
