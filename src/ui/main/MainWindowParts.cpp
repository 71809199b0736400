// The main window's parts, made in this order after its controls, menus
// and layout. A new part adds one line here.

#include "ui/main/DropPart.h"
#include "ui/main/DuplicateCommandsPart.h"
#include "ui/main/EditorPart.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/LogListMenuPart.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OutputFolderPart.h"
#include "ui/main/PageViewPart.h"
#include "ui/main/PngAdvicePart.h"
#include "ui/main/PreferencesPart.h"
#include "ui/main/RowSelectionPart.h"
#include "ui/main/SmartHandlingPart.h"
#include "ui/main/StatusLabelsPart.h"
#include "ui/main/WebFolderWindowsPart.h"

namespace trimora::ui {

void MainWindow::installParts() {
  addPart<StatusLabelsPart>();
  addPart<LogListPart>();
  addPart<RowSelectionPart>();
  addPart<LogListMenuPart>();
  addPart<LogAreaPart>();
  addPart<EditorPart>();
  addPart<PageViewPart>();
  addPart<PreferencesPart>();
  addPart<SmartHandlingPart>();
  addPart<DropPart>();
  addPart<OutputFolderPart>();
  addPart<DuplicateCommandsPart>();
  addPart<WebFolderWindowsPart>();
  addPart<PngAdvicePart>();
}

}  // namespace trimora::ui
