/*
 * Floods the observer from a second thread and counts what reaches the display on the test's
 * thread. Log rows must all arrive, while progress, status and wheel calls are thinned out to
 * their latest values. The end of the run must come after those last values. A second part checks
 * the timing of single values after a pause.
 */
#include "ui/app/QueuedObserver.h"

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <thread>

#include "ui/TestApp.h"

namespace trimora::ui {

namespace {
// runEnded copies the value and wheel state of that moment, so a late update can't hide a wrong
// order. The -1 marks a value that never came.
struct Display : RunObserver {
  int progressCalls = 0, statusCalls = 0, wheelCalls = 0, rows = 0;
  long lastValue = -1;
  bool wheel = false, wheelAtEnd = true;
  std::string lastStatus;
  bool ended = false;
  long valueAtEnd = -1;
  void progress(long v, long) override {
    ++progressCalls;
    lastValue = v;
  }
  void status(std::string_view t) override {
    ++statusCalls;
    lastStatus = t;
  }
  void progressWheel(bool shown) override {
    ++wheelCalls;
    wheel = shown;
  }
  void logRow(const LogListRow&) override { ++rows; }
  void runEnded(const RunEndReport&) override {
    ended = true;
    valueAtEnd = lastValue;
    wheelAtEnd = wheel;
  }
};
}  // namespace

TEST(QueuedObserver, ProgressStatusAndWheelReachTheWindowAFewTimesASecondWithTheLatestValue) {
  testApp();
  QObject context;
  Display ui;
  QueuedObserver o(ui, &context);
  constexpr long kFiles = 10000;
  long elapsedMs = 0;
  std::thread job([&] {
    const auto start = std::chrono::steady_clock::now();
    for (long i = 1; i <= kFiles; ++i) {
      o.status("Optimizing");
      o.progress(i, kFiles);
      // True for every file but the last, so a wheel still shown at the end means the final call
      // was lost.
      o.progressWheel(i < kFiles);
      o.logRow({{"page.html"}, ""});
    }
    elapsedMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - start)
                                      .count());
    o.runEnded({});
  });
  job.join();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ui.ended; }, 5000));
  EXPECT_EQ(ui.rows, kFiles) << "every row arrives";
  // About one every 50 ms of the job's time, and the one before the end.
  const long bound = elapsedMs / 50 + 3;
  EXPECT_LE(ui.progressCalls, bound);
  EXPECT_LE(ui.statusCalls, bound);
  EXPECT_LE(ui.wheelCalls, bound);
  EXPECT_GT(ui.wheelCalls, 0);
  // The bound grows with a slow job; this fixed limit of 1000 calls does not.
  EXPECT_LT(ui.progressCalls, kFiles / 10);
  EXPECT_EQ(ui.valueAtEnd, kFiles) << "the last value comes before the end";
  EXPECT_FALSE(ui.wheelAtEnd);

  // A value after a quiet spell shows at once; one that follows it closely
  // shows when the interval is over.
  QTest::qWait(80);
  std::thread([&] { o.progress(1, 2); o.progress(2, 2); }).join();
  // The pause was longer than the 50 ms interval, so 1 passes at once and 2 is held back.
  QCoreApplication::processEvents();
  EXPECT_EQ(ui.lastValue, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ui.lastValue == 2; }, 1000));
}

}  // namespace trimora::ui
