#pragma once
// Starting a duplicate-folder job from the main window: the web folder and
// the Rerozovar Output folder checked first (their questions, the menu's
// clean-up and a new output folder are theirs), the job-start hint shown,
// its paths taken from the application state and the window's controls,
// the job run on its own thread through the job runner (so the controls
// are off while it runs and back once it has really ended), and its result
// handed to `done` on the UI thread whatever the outcome (finished,
// stopped, failed, refused).
//
//   startDuplicateJob(window, DuplicateMode::Duplicate,
//                     [&](const DuplicateJobResult& r) { ... });

#include <functional>

#include "duplicate/DuplicateJob.h"

namespace trimora::ui {

class MainWindow;

// The paths a job in the window's current state works on.
DuplicateJobPaths duplicatePathsFor(const MainWindow& window);

// Whether a job's event log follows what the code field holds now: only an
// earlier event log, and one the job itself would not empty. Any other
// text (a page's code) is no part of the log the job writes and saves.
bool jobKeepsCodeField(const MainWindow& window);

// What the user hears at the end of a Duplicate job, whoever started it
// (the start-up, Add Web Folder): one refused by the folder checks says
// why in the status line, a failed one in a notice; otherwise the job's
// last status goes.
void reportDuplicateEnd(MainWindow& window, const DuplicateJobResult& result);

enum class DuplicateStart {
  Started,
  FolderMissing,  // a folder check said no, and has told the user
  Busy,           // the runner refused the start: a job is alive
  NoThread,       // no thread could be made for it; the user has been told
};

// The alerts when no thread can be made for a job: a Duplicate job's, the
// same at the program's start (which then ends), Synchronize's and
// Refresh's, and the Remove dialog's.
inline constexpr const char* kNoDuplicateThread = "Error:  Not enough memory to duplicate your web folder.";
inline constexpr const char* kNoDuplicateThreadAtStart =
    "Error:  Not enough memory to duplicate your web folder. The program will now exit.";
inline constexpr const char* kNoUpdateThread = "Not enough memory to continue.";
inline constexpr const char* kNoRemoveThread = "Error:  Not enough memory to delete the duplicate web folder.";

// `done` is called only for a job that started. A Remove job checks only
// the output folder: the web folder it works on is no longer in the menu.
// paths: what the job works on; by default duplicatePathsFor(window) once
// the checks have passed (they may change the current web folder).
// noThreadAlert: what the user is told when no thread can be made for the
// job; by default the mode's own text above. Nothing has then started and
// the runner is free; a Duplicate job's missing duplicate is marked
// unfinished (DuplicateJob::markNotStarted) for the next one to build.
DuplicateStart startDuplicateJob(MainWindow& window, DuplicateMode mode,
                                 std::function<void(const DuplicateJobResult&)> done,
                                 std::function<DuplicateJobPaths()> paths = {},
                                 const char* noThreadAlert = nullptr);

}  // namespace trimora::ui
