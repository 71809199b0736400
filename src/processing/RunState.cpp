/*
 * Gives the parts of a run one way to speak to the user: status text, dialogs, and the rows for
 * items no function handled. The row methods build on each other, ending in addRunRow, and
 * notHandledRow is where a failure is counted. They are const yet change the run's context, which
 * is held by reference.
 */
#include "processing/RunState.h"

#include <utility>

#include "processing/RunPaths.h"

namespace trimora {

// An empty data folder stays empty, since asFolder would turn it into "/". The context, input and
// calls are kept as references and must outlive this object.
RunState::RunState(RunContext& context, const RunInput& input,
                   const std::array<PerFileCall*, 3>& calls)
    : ctx(context),
      in(input),
      dataFolder(input.dataFolder.empty()
                     ? std::string()
                     : RunPaths::asFolder(input.dataFolder)),
      calls_(calls) {}

void RunState::setStatus(std::string_view text) {
  status_ = std::string(text);
  obs().status(text);
}

void RunState::message(std::string_view msg, std::string_view explanation, std::string_view button,
                       int icon) const {
  MessageModule::Message(dialogs(), msg, explanation, button, icon);
}

bool RunState::confirm(std::string_view msg, std::string_view explanation, std::string_view action,
                       std::string_view other, int icon) const {
  // Confirm requires this argument; its value is dropped, and only the answer is returned.
  bool extra = false;
  return ConfirmModule::Confirm(dialogs(), extra, msg, explanation, action, other, icon);
}

void RunState::addRunRow(std::string cell0, std::string cell1, bool notice) const {
  LogListRow row;
  // The row gets as many cells as the run has columns, the rest staying empty. At least two
  // columns are needed for the two writes below.
  row.cells.assign(static_cast<std::size_t>(ctx.columnCount()), "");
  row.cells[0] = std::move(cell0);
  row.cells[1] = std::move(cell1);
  ctx.addRow(std::move(row), notice);
}

void RunState::notHandledRow(std::string label, std::string_view why) const {
  addRunRow(std::move(label), "Not handled: " + std::string(why));
  ++ctx.failedItems;
}

void RunState::unreadFileRow(std::string label, const platform::FileResult& read) const {
  const std::string why = "the file could not be read (" + read.error + ")";
  if (read.notPlain) addRunRow(std::move(label), "Not handled: " + why);
  else notHandledRow(std::move(label), why);
}

std::string RunState::nameTakenReason(const std::string& inDuplicate) {
  return "another item has this name in the duplicate web folder (" + inDuplicate + ")";
}

void RunState::nameTakenRow(std::string label, const std::string& inDuplicate) const {
  notHandledRow(std::move(label), nameTakenReason(inDuplicate));
}

void RunState::unexpectedErrorMessage(const std::string& relPath, const std::string& what) const {
  // Indexed by the value of ctx.function, so the order must match RunFunction, and a further
  // function needs its words here as well as a place in the array of calls.
  static const char* const kWhat[] = {"optimizing", "checking tags", "checking links"};
  message(std::string("An unexpected error occurred while ") +
              kWhat[static_cast<int>(ctx.function)] + ".",
          relPath + ": " + what, "", 2);
}

}  // namespace trimora
