#pragma once
// What the log area shows: the current log (live after a run, or rebuilt
// from the stored text), a history log, a file's code or the update/sync
// log of a refresh or synchronize. The Hide button's caption names what a
// press does ("Hi&de Current Log", "Show C&urrent Log", "Hi&de History
// Log", "Hi&de Code", "Hi&de Sync Log", "Hi&de Refresh Log"; "Hide/Show"
// is always disabled).
//
// Also here: the stored current logs (a run's currentLog report), the
// event log a duplicate-folder job writes into the code field, the code
// field's own behaviour (arrow pointer, a click into the update/sync log
// starts at its top) and the triangle's Alt-click or right-click menu
// ("Hide This Help Tag"), which put its help tag away until quit.
//
// Every command of the main window that changes the web folder, the
// function or the log area calls CheckTextLogCodeField first.

#include <functional>
#include <string>
#include <string_view>

#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class LogAreaPart : public MainWindowPart {
 public:
  explicit LogAreaPart(MainWindow& window);

  void HideButton_Action();
  // Back to the current log before a command: the code field hidden, the
  // Hide button set from the stored log, a history log emptied, the view
  // buttons off, the triangle collapsed, the lower part shown.
  void CheckTextLogCodeField();
  // The list rebuilt from the stored current log, in batches between
  // which the window answers, with the progress bar; the window's
  // controls and commands wait meanwhile (MenuState::logRebuilding).
  // `then` runs once every row is in.
  void RefreshLog(std::function<void()> then = {});
  bool rebuilding() const { return rebuilding_; }
  // "Show Refresh/Sync Log": the update/sync log put aside comes back.
  void ExtraShowUpdateSyncLog();
  // The log list over the code field, for a job that writes no event log;
  // an update/sync log the field showed is kept for Show Refresh/Sync Log.
  void showLogList();

  // The current web folder's current log of the chosen function.
  std::string storedCurrentLog() const;
  void setHideButton(std::string_view caption, bool enabled);

  // A duplicate-folder job that wrote an event log has ended: the log
  // stays in view, and the Hide button names it (hideCaption).
  void eventLogEnded(std::string_view hideCaption);

  void currentLog(std::string_view webFolderPath, int functionIndex, std::string_view text) override;
  void eventLog(std::string_view text) override;
  void runEnded(const RunEndReport& report) override;
  void fillMenuState(MenuState& state) const override;

 private:
  bool caption(std::string_view text) const;
  void closePress(bool leavingCode);
  void viewButtonsBySelection();
  void showCodeField(bool shown);
  // The code field and its triangle hidden, the log list shown and focused.
  void backToTheLogList();

  // The job now running writes an event log.
  bool writingEventLog_ = false;
  // The list is being rebuilt from the stored current log.
  bool rebuilding_ = false;
};

}  // namespace trimora::ui
