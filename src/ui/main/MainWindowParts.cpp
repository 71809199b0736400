// The main window's parts, made in this order after its controls, menus
// and layout. A new part adds one line here.

#include "ui/main/MainWindow.h"
#include "ui/main/PreferencesPart.h"
#include "ui/main/StatusLabelsPart.h"

namespace trimora::ui {

void MainWindow::installParts() {
  addPart<StatusLabelsPart>();
  addPart<PreferencesPart>();
}

}  // namespace trimora::ui
