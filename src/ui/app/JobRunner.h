#pragma once
// Starts the program's jobs (processing runs, duplicate-folder jobs, ...)
// one at a time. A job's work runs on its own thread with a copy of the
// live settings taken at its start, a stop token and an observer whose
// calls reach the UI side's observer on the UI thread, in order. When the
// work has returned, `finished` runs on the UI thread; busy() is true from
// a successful start() until just before that call, so `finished` may
// start the next job. busyChanged(false) follows `finished`, unless
// `finished` started another job (then the runner stays busy).
//
//   services.jobs.start({.name = "duplicate",
//                        .work = [job](JobRunner::JobContext& c) { job->run(c.stop); },
//                        .observer = &window.observer(),
//                        .finished = [&] { ... }});
//
// The program uses QtJobRunner; tests use a recording double that only
// runs a job when asked to.

#include <QObject>

#include <functional>
#include <stop_token>
#include <string>

#include "app/RunObserver.h"
#include "settings/Settings.h"

namespace trimora::ui {

class JobRunner : public QObject {
  Q_OBJECT
 public:
  // What the work gets on its thread.
  struct JobContext {
    const Settings& settings;  // the snapshot taken at the start
    std::stop_token stop;
    RunObserver& observer;     // posts to the UI side's observer
  };
  using Work = std::function<void(JobContext&)>;

  struct Request {
    std::string name{};  // what the job is ("optimize run", "duplicate"...), for tests and logs
    Work work{};
    RunObserver* observer = nullptr;  // the UI side's; nullptr: nothing is reported
    // Changes to this job's own snapshot only, made before the work starts
    // (a run once at another level); the live settings stay as they are.
    std::function<void(Settings&)> adjustSnapshot{};
    std::function<void()> finished{};  // on the UI thread, once the job has really ended
    // On the UI thread, in start(), when no thread could be made for the
    // job: it says so in its own words. The runner is then as it was.
    std::function<void()> couldNotStart{};
  };

  using QObject::QObject;
  ~JobRunner() override = default;

  // False (and nothing started) while a job is alive, or when no thread
  // could be made for it (after its couldNotStart).
  virtual bool start(Request request) = 0;
  // Asks the running job to stop; it stops at its next check.
  virtual void requestStop() = 0;
  virtual bool busy() const = 0;

 signals:
  // Emitted on the UI thread when a job starts and when it has ended
  // (after its `finished`): whoever waits for the end sees what it did.
  void busyChanged(bool busy);
};

}  // namespace trimora::ui
