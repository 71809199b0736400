#include "ui/main/WebFolderMenuAccess.h"

#include <QComboBox>

#include "ui/app/QtText.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

webfolders::WebFolderMenu webFolderMenu(const MainWindow& window) {
  const QComboBox* combo = window.controls().CurrentWebFolderMenu;
  std::vector<webfolders::WebFolderMenuRow> rows;
  for (int i = 0; i < combo->count(); ++i) rows.push_back(webfolders::parseRow(utf8(combo->itemText(i))));
  webfolders::WebFolderMenu menu;
  menu.setRows(std::move(rows));
  menu.select(combo->currentIndex());
  return menu;
}

void applyWebFolderMenu(MainWindow& window, const webfolders::WebFolderMenu& menu) {
  QComboBox* combo = window.controls().CurrentWebFolderMenu;
  {
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const auto& row : menu.rows()) combo->addItem(qs(row.text()));
    combo->setCurrentIndex(menu.current());
  }
  AppState& app = window.services().state;
  const webfolders::WebFolderMenuRow* row = menu.currentRow();
  app.thisWebFolderPath = row ? row->path : std::string();
  app.WebFolderName = row ? row->folderName() : std::string();
  window.observer().webFolderSwitched(static_cast<std::size_t>(std::max(0, menu.current())),
                                      app.thisWebFolderPath);
  window.stateChanged();
}

std::vector<std::string> webFolderPaths(const MainWindow& window) {
  return webFolderMenu(window).folderPaths();
}

bool startProcess(MainWindow&, std::function<void(Settings&)>) { return false; }

}  // namespace trimora::ui
