#pragma once
// What the parts of one processing run share: its context and its input,
// the function it hands files to, its preferences folder, and what the run
// says of its own (the status text, messages and questions, the rows that
// are not a function's).

#include <array>
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "processing/Run.h"
#include "processing/RunContext.h"

namespace trimora {

class RunState {
 public:
  RunState(RunContext& context, const RunInput& input, const std::array<PerFileCall*, 3>& calls);

  RunContext& ctx;
  const RunInput& in;
  // The data folder, which holds "Trimora Backup" and "Trimora Logs", "/"
  // at the end; "" without one.
  const std::string dataFolder;

  RunObserver& obs() const { return ctx.observer; }
  Dialogs& dialogs() const { return ctx.dialogs; }
  RunEndReport& report() const { return ctx.report; }
  RunPlaces& places() const { return ctx.places; }
  const Settings& settings() const { return ctx.settings(); }
  // The run's function (by ctx.function); nullptr when none is registered.
  PerFileCall* call() const { return calls_[static_cast<std::size_t>(ctx.function)]; }
  bool optimizing() const { return ctx.function == RunFunction::Optimize; }
  bool stopped() const { return ctx.stopRequested(); }
  // Stopped, or a function ended with an unexpected error.
  bool halted() const { return stopped() || ctx.saveOptFileError; }

  // s in double quotes, as messages name a file or folder.
  static std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

  void setStatus(std::string_view text);
  const std::string& status() const { return status_; }
  void message(std::string_view msg, std::string_view explanation, std::string_view button,
               int icon) const;
  bool confirm(std::string_view msg, std::string_view explanation, std::string_view action,
               std::string_view other, int icon) const;
  // A row of the run's own: a file it could not hand on, or (notice) a
  // status row.
  void addRunRow(std::string cell0, std::string cell1, bool notice = false) const;
  // The label of an item's row, as every row of the run names it
  // (RunPlaces::rowLabel): an item of the web folder by its path below it,
  // one of no web folder (handed on without a path) by its name.
  std::string rowLabel(std::string_view relPath, std::string_view name = {}) const {
    return places().rowLabel(!relPath.empty(), relPath, name);
  }
  // The row of an item that could not be handled ("Not handled: " + why),
  // counted among the run's failures; label as rowLabel gives it.
  void notHandledRow(std::string label, std::string_view why) const;
  // The row of a file that could not be read. What is no plain file (a
  // named pipe, a socket, a device) is passed over as the walk passes over
  // links: it gets its row, but it is not counted as a failure of the run.
  void unreadFileRow(std::string label, const platform::FileResult& read) const;
  // Why an item is not handled when another item has its name (inDuplicate)
  // in the duplicate, and its row.
  static std::string nameTakenReason(const std::string& inDuplicate);
  void nameTakenRow(std::string label, const std::string& inDuplicate) const;
  // The message of a function that ended with an unexpected error.
  void unexpectedErrorMessage(const std::string& relPath, const std::string& what) const;

 private:
  const std::array<PerFileCall*, 3>& calls_;
  std::string status_;
};

}  // namespace trimora
