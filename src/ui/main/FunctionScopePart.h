#pragma once
// What a run does and on what: the function pop-up FunctionButton, the
// scope radios (one file, one folder, the entire web folder), the
// Recursive box beside the folder scope and the Smart Handling box's
// value. A change of function switches the log area to that function's
// columns and current log; a change of scope sets the Select button's
// caption ("&Select..." or "&Start") and what the Recursive and Smart
// Handling controls allow. Same Again is off after each change.
// The start-up restores the stored choices (StartupPart), setting the
// controls as a click does, so these handlers run for them too; the quit
// stores them (QuitPart).

#include "processing/Run.h"
#include "ui/main/MainWindowPart.h"

class QRadioButton;

namespace trimora::ui {

class FunctionScopePart : public MainWindowPart {
 public:
  explicit FunctionScopePart(MainWindow& window);

  // The scope the radios choose now.
  RunScope scope() const;
  // Turns the scope's radio on, as a click does.
  void setScope(RunScope scope);
  // Selects the function, as the pop-up does.
  void setFunction(int index);

  void FunctionButton_Change();

  // The Select button's caption and the boxes fit the scope on at the start.
  void opened() override;

 private:
  void scopeAction(QRadioButton* radio, bool on);
  void doRecursive_Action(bool checked);
};

}  // namespace trimora::ui
