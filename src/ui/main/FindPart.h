#pragma once
// Edit > Find, Find Next and Select All over the main window's log area.
// Find and Find Next search the code field, letter case ignored, from the
// start or from one past the last hit, select the hit and scroll its line
// to the top; a search never wraps round. The search state starts afresh
// whenever the code field's text is replaced. Select All selects a page's
// whole code, or every file row of the current log.

#include <QPointer>
#include <QString>

#include "ui/main/FindWindow.h"
#include "ui/main/MainWindowPart.h"

namespace trimora::ui {


class FindPart : public MainWindowPart {
 public:
  explicit FindPart(MainWindow& window);

  void EditFind();
  void EditFindNext();
  void EditSelectAll();
  // The search: from the start, or with `continued` from where the last
  // hit leaves off.
  void FindString(const QString& text, bool continued);

  FindWindow* findWindow() const { return findWindow_; }

 private:
  QPointer<FindWindow> findWindow_;
};

}  // namespace trimora::ui
