#pragma once
// What a job (processing run, duplicate-folder job, link check, update
// check) tells the user while it works. Jobs never touch a widget: the Qt
// side implements this by posting each call to the UI thread. Every method
// has an empty default so a test double overrides only what it checks.

#include <string>
#include <string_view>
#include <vector>

namespace trimora {

// One row of the main window's log list: the file in the first cell, the
// result in the others (the columns depend on the function).
struct LogListRow {
  std::vector<std::string> cells;
  std::string itemPath;  // absolute path of the file the row is about; may be empty
};

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void status(std::string_view /*text*/) {}     // the process label
  virtual void fileLabel(std::string_view /*text*/) {}  // the file label
  virtual void progress(long /*value*/, long /*maximum*/) {}
  virtual void logRow(const LogListRow& /*row*/) {}
  // Text for the end of the event log of a duplicate-folder job (one or
  // more whole lines, each ended by LF), in the order written.
  virtual void eventLog(std::string_view /*text*/) {}
  virtual void finished() {}
};

// An observer that reports nothing.
inline RunObserver& nullObserver() {
  static RunObserver none;
  return none;
}

}  // namespace trimora
