/*
 * Keeps the rows and the selection in menu_ and uses the pop-up as a view of them. Whenever the
 * code refills or moves the pop-up, its signals are blocked, so the index signal stands for the
 * user's own choice. That choice and makeCurrent() both end in CurrentWebFolderMenu_Change(),
 * which updates the application state and the log before it tells the other parts. followRun()
 * takes a shorter way that leaves the log alone.
 */
#include "ui/main/WebFolderMenuPart.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "platform/Files.h"
#include "ui/app/QtText.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

namespace wf = webfolders;

WebFolderMenuPart::WebFolderMenuPart(MainWindow& w) : MainWindowPart(w) {
  QObject::connect(w.controls().CurrentWebFolderMenu, &QComboBox::currentIndexChanged, &w,
                   [this](int index) {
                     // The selection goes into menu_ first, because the change handling reads the
                     // row from there and not from the pop-up.
                     menu_.select(index);
                     CurrentWebFolderMenu_Change();
                   });
  w.services().actions.setHandler("ConfigureSortWebFoldersinWebFolderMenu",
                                  [this] { SortWebFolders(); }, &w);
}

void WebFolderMenuPart::showRows() {
  QComboBox* box = window.controls().CurrentWebFolderMenu;
  // Clearing the box and adding the first item move its index to -1 and then 0. Unblocked, each
  // step would overwrite the selection in menu_ and run the change handling.
  const QSignalBlocker quiet(box);
  box->clear();
  for (const auto& row : menu_.rows()) box->addItem(qs(row.text()));
  box->setCurrentIndex(menu_.current());
  window.stateChanged();
}

void WebFolderMenuPart::showSelection() {
  const QSignalBlocker quiet(window.controls().CurrentWebFolderMenu);
  window.controls().CurrentWebFolderMenu->setCurrentIndex(menu_.current());
}

void WebFolderMenuPart::makeCurrent(int i) {
  menu_.select(i);
  // This moves the pop-up silently, so the change handling has to be called by hand below.
  showSelection();
  CurrentWebFolderMenu_Change();
}

bool WebFolderMenuPart::addWebFolder(const std::string& path) {
  const int at = menu_.add(path);
  if (at < 0) return false;
  showRows();
  makeCurrent(at);
  return true;
}

void WebFolderMenuPart::SortWebFolders() {
  menu_.sort();
  showRows();
}

std::vector<WebFolderEntry> WebFolderMenuPart::runEntries() const {
  std::vector<WebFolderEntry> out;
  // Error rows are left out, so positions here can differ from those in the menu: with a good row,
  // an error row and a good row, the last is entry 1 and not 2.
  for (const auto& row : menu_.rows())
    if (!row.isError()) out.push_back({row.label, row.path});
  return out;
}

void WebFolderMenuPart::CurrentWebFolderMenu_Change() {
  const wf::WebFolderMenuRow* row = menu_.currentRow();
  if (!row || row->isError()) return;  // the current web folder stays as it was
  takeCurrent(menu_.current());
  AppState& app = window.services().state;
  app.draggingItems = false;
  window.state().eventLogCurrent.clear();  // the web folder's own current log
  window.part<LogListPart>()->clearRows();
  window.part<LogAreaPart>()->CheckTextLogCodeField();
  window.controls().SameAgainButton->setEnabled(false);
  // The preferences window and every other part take the new folder.
  window.webFolderChanged();
  window.stateChanged();
}

// The index must name an existing row, as the row is dereferenced below; both callers make sure of
// that. The other parts are not told here, so the caller does it afterwards.
void WebFolderMenuPart::takeCurrent(int index) {
  menu_.select(index);
  showSelection();
  AppState& app = window.services().state;
  app.thisWebFolderPath = menu_.currentRow()->path;
  app.WebFolderName = menu_.currentRow()->folderName();
}

void WebFolderMenuPart::followRun(std::string_view path) {
  const int at = menu_.indexOfPath(path);
  // A path that is not in the menu, or is current already, changes nothing and notifies nobody.
  if (at < 0 || at == menu_.current()) return;
  takeCurrent(at);
  window.webFolderChanged();
  window.stateChanged();
}

void WebFolderMenuPart::opened() {
  const AppState& app = window.services().state;
  menu_ = wf::WebFolderMenu::fromStored(app.AppPrefs.readItem(wf::kPathsSection, wf::kPathsKey),
                                        app.AppPrefs.readItem(wf::kPathsSection, wf::kIndexKey));
  showRows();
  const wf::WebFolderMenuRow* row = menu_.currentRow();
  // The start-up has applied the stored current web folder already; only
  // a selection that names another one is taken over.
  if (row && !row->isError() && row->path != wf::folderPathForm(app.thisWebFolderPath))
    CurrentWebFolderMenu_Change();
}

}  // namespace trimora::ui
