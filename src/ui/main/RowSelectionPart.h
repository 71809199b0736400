#pragma once
// What a selection in the log list means: it records the selected row's
// label and where its file lies (LogItem, LogItemOut, FileInOrigWF and the
// heading of the first column), enables and captions the view buttons and
// keeps the rows that name no file out of the selection, all in one pass
// when the selection changes.

#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class RowSelectionPart : public MainWindowPart {
 public:
  explicit RowSelectionPart(MainWindow& window);

  // The view buttons in line with the selection, after the log area or the
  // settings changed: the list gets the focus; one selected row enables
  // both buttons; the code field shown disables View Code; over the
  // optimizer's list, without alt attributes added while optimizing, the
  // code button reads "&View Code".
  void SetViewButtonsEnabled();

  // The selection handling, as a change of the selection runs it.
  void LogList_Change();
};

}  // namespace trimora::ui
