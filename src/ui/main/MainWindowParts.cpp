// The main window's parts, made in this order after its controls, menus
// and layout. A new part adds one line here.

#include "ui/main/AddWebFolderPart.h"
#include "ui/main/AppCommandsPart.h"
#include "ui/main/BrokenLinksPart.h"
#include "ui/main/CodeViewPart.h"
#include "ui/main/ConfigurePart.h"
#include "ui/main/DropPart.h"
#include "ui/main/DuplicateCommandsPart.h"
#include "ui/main/EditorPart.h"
#include "ui/main/FindPart.h"
#include "ui/main/FunctionScopePart.h"
#include "ui/main/HistoryLogPart.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/LogFilesPart.h"
#include "ui/main/LogListMenuPart.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/OpenDocumentsPart.h"
#include "ui/main/OutputFolderPart.h"
#include "ui/main/PageViewPart.h"
#include "ui/main/PngAdvicePart.h"
#include "ui/main/PreferencesPart.h"
#include "ui/main/QuitPart.h"
#include "ui/main/RowSelectionPart.h"
#include "ui/main/RunControlPart.h"
#include "ui/main/SmartHandlingPart.h"
#include "ui/main/StartupPart.h"
#include "ui/main/StatusLabelsPart.h"
#include "ui/main/UpdatePart.h"
#include "ui/main/WebFolderMenuPart.h"
#include "ui/main/WebFolderWindowsPart.h"
#include "ui/main/WindowEventsPart.h"

namespace trimora::ui {

// The control pointers start out null, so a part that connects to them while being made needs the
// controls created first. Parts are looked up by type, as in window.part<StartupPart>(), so each
// type is added a single time.
void MainWindow::installParts() {
  addPart<StatusLabelsPart>();
  addPart<LogListPart>();
  addPart<RowSelectionPart>();
  addPart<LogListMenuPart>();
  addPart<LogAreaPart>();
  addPart<EditorPart>();
  addPart<PageViewPart>();
  addPart<CodeViewPart>();  // after the page view, which finds a row's file through it
  addPart<HistoryLogPart>();
  addPart<LogFilesPart>();
  addPart<FindPart>();
  addPart<PreferencesPart>();
  // OpenDocumentsPart asks this part whether the start-up is over. Without this line it would take
  // the start-up as finished, and waiting items could go as soon as mayStartRun is true.
  addPart<StartupPart>();
  addPart<QuitPart>();
  addPart<ConfigurePart>();
  addPart<BrokenLinksPart>();
  addPart<AppCommandsPart>();
  addPart<UpdatePart>();
  // Looks up PreferencesPart and StartupPart at the moment it needs them, not in its constructor,
  // and accepts null for either, so its place relative to theirs does not matter.
  addPart<OpenDocumentsPart>();
  addPart<WindowEventsPart>();
  addPart<WebFolderMenuPart>();
  addPart<FunctionScopePart>();
  addPart<RunControlPart>();
  addPart<AddWebFolderPart>();
  addPart<SmartHandlingPart>();
  addPart<DropPart>();
  addPart<OutputFolderPart>();
  addPart<DuplicateCommandsPart>();
  addPart<WebFolderWindowsPart>();
  addPart<PngAdvicePart>();
}

}  // namespace trimora::ui
