#pragma once
// The History Log button: the chosen function's history log read into the
// log list, oldest run first, with the newest in view. A long log goes in
// in batches, so the window keeps answering while it loads; a missing or
// empty log gives a notice, one of more than 10,486,000 bytes a notice
// before it loads in full.

#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class HistoryLogPart : public MainWindowPart {
 public:
  explicit HistoryLogPart(MainWindow& window);

  void HistoryLogButton_Action();

  // "The Tag Checker History Log is empty." with its explanation.
  static void emptyLogNotice(MainWindow& window, int functionIndex);
};

}  // namespace trimora::ui
