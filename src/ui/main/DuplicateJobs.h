#pragma once
// Starting a duplicate-folder job from the main window: its paths taken
// from the application state and the window's controls, the job run on its
// own thread through the job runner (so the controls are off while it
// runs and back once it has really ended), and its result handed to `done`
// on the UI thread whatever the outcome (finished, stopped, failed,
// refused).
//
//   startDuplicateJob(window, DuplicateMode::Duplicate,
//                     [&](const DuplicateJobResult& r) { ... });

#include <functional>

#include "duplicate/DuplicateJob.h"

namespace trimora::ui {

class MainWindow;

// The paths a job in the window's current state works on.
DuplicateJobPaths duplicatePathsFor(const MainWindow& window);

// False when the runner refused the start (a job is alive); `done` is then
// not called.
bool startDuplicateJob(MainWindow& window, DuplicateMode mode,
                       std::function<void(const DuplicateJobResult&)> done,
                       DuplicateJobPaths paths);
inline bool startDuplicateJob(MainWindow& window, DuplicateMode mode,
                              std::function<void(const DuplicateJobResult&)> done) {
  return startDuplicateJob(window, mode, std::move(done), duplicatePathsFor(window));
}

}  // namespace trimora::ui
