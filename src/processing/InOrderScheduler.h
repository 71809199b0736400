#pragma once
// Hands the files of a folder walk to the run's function in the walk's
// order. With one worker, or a function that handles one file at a time,
// each file is handled on the run's thread as it comes. Otherwise the
// files go to the worker pool, each with a context of its own, and their
// results (rows, totals, messages, failures) join the run in the walk's
// order: the run ends as a run that handled them one after another would
// have ended, on a failed file or on a stop, with the same rows. A file
// on a worker may spread its own work over the pool (RunContext::threads).
//
// The only part of the run that knows about threads.

#include <cstdint>
#include <memory>
#include <string>

#include "processing/RunState.h"

namespace trimora {

class InOrderScheduler {
 public:
  explicit InOrderScheduler(RunState& run);
  // Files still at work or waiting for their turn are given up (a walk
  // left by an exception); nothing of theirs joins the run.
  ~InOrderScheduler();
  InOrderScheduler(const InOrderScheduler&) = delete;
  InOrderScheduler& operator=(const InOrderScheduler&) = delete;

  // Workers for the files to come, when the setting asks for more than
  // one and the function can handle files side by side.
  void startWorkers();
  // The walk's next file, counted in the progress. size: its data; its
  // resource fork's bytes are added here (companionListed: its folder
  // lists an AppleDouble companion of its name).
  void handOn(const std::string& path, const std::string& name, const std::string& relPath,
              std::uint64_t size, bool companionListed);
  // The row of an item the walk could not hand on (a folder it could not
  // read, a name already taken; RunState::notHandledRow): it joins the run
  // after the rows of the files handed on before it, as it would in a run
  // that handled them one after another.
  void notHandledRow(std::string item, std::string why);
  // Returns once every file handed on has joined the run.
  void finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One file handed to the run's function on the run's thread: its text is
// read (not an image's; the checkers are handed no images), the call made,
// and the run marked failed when the call failed. size: data plus
// resource-fork bytes.
void perFileCall(RunState& run, const std::string& path, const std::string& name,
                 const std::string& relPath, std::uint64_t size);

}  // namespace trimora
