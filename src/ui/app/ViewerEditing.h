#pragma once
// A viewer window whose page or picture takes the Edit menu's Cut, Copy
// and Select All while it has the keyboard focus, through the viewer's
// own handling (the shared menu items reach it, app/MenuEnabling enables
// them).

#include <QString>

class QWidget;

namespace trimora::ui {

class ViewerEditing {
 public:
  virtual ~ViewerEditing() = default;
  // The focused widget is the page or picture (or inside it).
  virtual bool viewerHasFocus(const QWidget* focus) const = 0;
  // "EditCut", "EditCopy" or "EditSelectAll" on it.
  virtual void viewerEdit(const QString& item) = 0;
};

}  // namespace trimora::ui
