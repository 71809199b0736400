/*
 * Runs jobs through the runner and checks the order of what the window side sees: status texts,
 * the finished callback, then the busy signal. The work runs on another thread, while observer and
 * callbacks are expected on the test's thread, which receives them as it handles events in
 * qWaitFor. The first test holds a job open to look at the runner in mid-run, then chains two
 * more. The second makes thread creation fail and checks that the runner can be used again.
 */
#include "ui/app/QtJobRunner.h"

#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <latch>
#include <thread>

#include "app/AppState.h"
#include "ui/TestApp.h"
#include "ui/ThreadlessJobRunner.h"

namespace trimora::ui {

namespace {
// Keeps the texts in order and the thread of the latest call. It has no lock, so it relies on
// status() arriving on the thread that reads it.
struct Recorder : RunObserver {
  std::vector<std::string> seen;
  std::thread::id thread;
  void status(std::string_view text) override {
    seen.emplace_back(text);
    thread = std::this_thread::get_id();
  }
};
}  // namespace

TEST(QtJobRunner, RunsOneJobOnItsThreadAndEndsOnTheUiThread) {
  testApp();
  AppState state;
  Settings live = Settings::defaults();
  live.set("JPEGquality", 80LL);
  QtJobRunner runner(live, state);
  std::vector<bool> busyChanges;
  QObject::connect(&runner, &JobRunner::busyChanged, [&](bool b) { busyChanges.push_back(b); });

  Recorder ui;
  // Holds the test until the work is under way, so that the busy checks below meet a running job.
  std::latch started(1);
  // Written on the job's thread and read on this one, hence atomic.
  std::atomic<long long> quality = 0;
  std::atomic<bool> sawStop = false;
  bool finished = false;
  std::vector<std::string> seenAtFinish;
  std::vector<bool> busyChangesAtFinish;
  const auto uiThread = std::this_thread::get_id();

  ASSERT_TRUE(runner.start({.name = "test",
                            .work =
                                [&](JobRunner::JobContext& c) {
                                  quality = c.settings.getInt("JPEGquality");
                                  c.observer.status("working");
                                  // Released after the first status; the work then spins until a
                                  // stop is requested, so it can't end before the checks are made.
                                  started.count_down();
                                  while (!c.stop.stop_requested()) std::this_thread::yield();
                                  sawStop = true;
                                  c.observer.status("stopped");
                                },
                            .observer = &ui,
                            .finished =
                                [&] {
                                  finished = true;
                                  // Copies taken inside the callback show what had arrived by
                                  // then: both texts, and no "false" from busyChanged yet,
                                  // although busy() already answers false.
                                  seenAtFinish = ui.seen;
                                  busyChangesAtFinish = busyChanges;
                                  EXPECT_FALSE(runner.busy());
                                }}));
  started.wait();
  EXPECT_TRUE(runner.busy());
  EXPECT_TRUE(state.IsProcessing);
  live.set("JPEGquality", 50LL);  // the job has its own copy
  // A refused start sends no signal either: the list at the finish still holds a single true.
  EXPECT_FALSE(runner.start({.name = "second"})) << "one job at a time";

  runner.requestStop();
  // Waiting this way handles events, without which the queued end would not reach this thread.
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 5000));
  EXPECT_TRUE(sawStop);
  EXPECT_EQ(quality, 80);
  EXPECT_EQ(seenAtFinish, (std::vector<std::string>{"working", "stopped"}));
  EXPECT_EQ(ui.thread, uiThread);
  EXPECT_FALSE(state.IsProcessing);
  // "Not busy" comes after the job's own end has been handled.
  EXPECT_EQ(busyChangesAtFinish, std::vector<bool>{true});
  EXPECT_EQ(busyChanges, (std::vector<bool>{true, false}));

  // Free again for the next job, whose own snapshot may differ from the
  // live settings; its end starts a third job, so the runner stays busy
  // until that one has ended.
  bool third = false;
  busyChanges.clear();
  // The adjustment touches the job's copy alone: live settings hold 50, the job reads 90, and live
  // still holds 50 afterwards.
  ASSERT_TRUE(runner.start(
      {.name = "next",
       .work = [&](JobRunner::JobContext& c) { quality = c.settings.getInt("JPEGquality"); },
       .adjustSnapshot = [](Settings& s) { s.set("JPEGquality", 90LL); },
       .finished = [&] {
         EXPECT_TRUE(runner.start({.name = "third", .finished = [&] { third = true; }}));
       }}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return third; }, 5000));
  EXPECT_EQ(quality, 90);
  EXPECT_EQ(live.getInt("JPEGquality"), 50);
  // One true for "next", one for "third" started from its callback, and one false at the very end,
  // with none in between.
  EXPECT_EQ(busyChanges, (std::vector<bool>{true, true, false}));
}

TEST(QtJobRunner, AJobWithoutAThreadStartsNothingAndLeavesTheRunnerFree) {
  testApp();
  AppState state;
  const Settings live = Settings::defaults();
  ThreadlessJobRunner runner(live, state);
  std::vector<bool> busyChanges;
  QObject::connect(&runner, &JobRunner::busyChanged, [&](bool b) { busyChanges.push_back(b); });
  int told = 0;
  bool ran = false;
  // A failed start returns false, calls couldNotStart once before returning, and runs neither the
  // work nor the finished callback.
  EXPECT_FALSE(runner.start({.name = "run",
                             .work = [&](JobRunner::JobContext&) { ran = true; },
                             .finished = [&] { ran = true; },
                             .couldNotStart = [&] {
                               ++told;
                               EXPECT_FALSE(runner.busy()) << "free again when it is told";
                             }}));
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(runner.busy());
  EXPECT_FALSE(state.IsProcessing);
  // The failed attempt must not show as a short busy spell, so not even a true and false pair is
  // allowed.
  EXPECT_TRUE(busyChanges.empty());

  // Once a thread can be made, the next job runs.
  runner.failThreads = false;
  ASSERT_TRUE(runner.start({.name = "run", .work = [&](JobRunner::JobContext&) { ran = true; },
                            .couldNotStart = [&] { ++told; }}));
  // This job has no finished callback, so its end is seen from busy() alone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !runner.busy(); }, 5000));
  EXPECT_TRUE(ran);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(busyChanges, (std::vector<bool>{true, false}));
}

}  // namespace trimora::ui
