#pragma once
// The log list's contextual menu: for the one selected file row, the
// commands of the two view buttons below the list ("View Code" or "Edit
// Code", "View Page" or "View Image"), each enabled as its button is and
// doing what a click on it does. Dragging selected rows out of the list is
// the list's own (LogListModel::mimeData).

#include "ui/main/MainWindowPart.h"

class QMenu;
class QPoint;

namespace trimora::ui {

class LogListMenuPart : public MainWindowPart {
 public:
  explicit LogListMenuPart(MainWindow& window);

  // The menu for the selection as it stands, shown at pos (in the list's
  // viewport); nullptr when the selection offers nothing.
  QMenu* LogList_ConstructContextualMenu(const QPoint& pos);
};

}  // namespace trimora::ui
