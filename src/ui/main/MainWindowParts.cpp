// The main window's parts, made in this order after its controls, menus
// and layout. A new part adds one line here.

#include "ui/main/EditorPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PageViewPart.h"
#include "ui/main/StatusLabelsPart.h"

namespace trimora::ui {

void MainWindow::installParts() {
  addPart<StatusLabelsPart>();
  addPart<EditorPart>();
  addPart<PageViewPart>();
}

}  // namespace trimora::ui
