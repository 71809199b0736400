#pragma once
// The update check from the main window: Help > Check for Update starts a
// manual check (not while a job runs), the start-up arms the check at
// launch, the check's status shows in the status line while no job uses
// it, and Stop ends a running check while no job runs.

#include <memory>

#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class UpdateChecker;

class UpdatePart : public MainWindowPart {
 public:
  explicit UpdatePart(MainWindow& window);
  ~UpdatePart() override;

  UpdateChecker& checker() { return *checker_; }

 private:
  std::unique_ptr<UpdateChecker> checker_;
};

}  // namespace trimora::ui
