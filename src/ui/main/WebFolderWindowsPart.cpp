/*
 * Opens the remove, label and order dialogs and applies what they return to the web-folder menu. A
 * command first has the log area checked, then copies the menu's rows or labels into a new sheet,
 * connects its signals and shows it. The sheets do not block, so the answer arrives later. It is
 * then applied to a fresh copy of the menu, and that copy goes back whole through
 * applyWebFolderMenu().
 */
#include "ui/main/WebFolderWindowsPart.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>

#include "settings/WebFolderRecords.h"
#include "ui/app/QtText.h"
#include "ui/main/DuplicateJobs.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/WebFolderMenuAccess.h"
#include "ui/main/WebFolderSheets.h"

namespace trimora::ui {

WebFolderWindowsPart::WebFolderWindowsPart(MainWindow& w) : QObject(&w), MainWindowPart(w) {
  Actions& actions = w.services().actions;
  actions.setHandler("ConfigureRemoveWebFolder", [this] { RemoveWebFolder(); }, &w);
  actions.setHandler("ConfigureApplyCustomLabeltoCurrentWebFolder", [this] { ApplyCustomLabel(); }, &w);
  actions.setHandler("ConfigureMoveWebFoldersinWebFolderMenu", [this] { MoveWebFolders(); }, &w);

  QComboBox* menu = w.controls().CurrentWebFolderMenu;
  // With this policy Qt sends a signal in place of its own context menu. The menu is rebuilt at
  // each request, because its entries depend on how many rows there are at that moment.
  menu->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(menu, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& at) {
    buildContextMenu();
    window.controls().ContextualMenu2->popup(menu->mapToGlobal(at));
  });
}

// QDialog::open() returns at once, so the sheet's signals must be connected before it is passed in
// here.
void WebFolderWindowsPart::show(QDialog* sheet) {
  open_ = sheet;
  window.services().actions.registerWindow(sheet, FrontWindow::Other);
  sheet->open();
}

void WebFolderWindowsPart::buildContextMenu() {
  QMenu* m = window.controls().ContextualMenu2;
  m->clear();
  // A single row leaves only the add and label entries; with two or more rows all five appear.
  const bool several = webFolderMenu(window).size() > 1;
  // This refers to the object held by the window's services, so the handlers below that capture it
  // still work after this function has returned.
  Actions& actions = window.services().actions;
  auto item = [&](const char* caption, std::function<void()> run) {
    connect(m->addAction(QString::fromUtf8(caption)), &QAction::triggered, this, std::move(run));
  };
  item("Add Web Folder...", [&actions] {
    if (QAction* a = actions.action("ConfigureAddWebFolder")) a->trigger();
  });
  if (several) item("Remove Web Folder...", [this] { RemoveWebFolder(true); });
  m->addSeparator();
  item("Apply Custom Label to Current Web Folder...", [this] { ApplyCustomLabel(); });
  if (several) {
    item("Move Web Folders...", [this] { MoveWebFolders(); });
    item("Sort Web Folders Alphabetically", [&actions] {
      // WebFolderMenuPart registered the handler for this action, so the sort runs there.
      if (QAction* a = actions.action("ConfigureSortWebFoldersinWebFolderMenu")) a->trigger();
    });
  }
}

// ------------------------------------------------------------------ remove

void WebFolderWindowsPart::RemoveWebFolder(bool fromContextMenu) {
  window.part<LogAreaPart>()->CheckTextLogCodeField();
  // The rows are copied, because webFolderMenu() returns a temporary that is gone after this
  // statement.
  const auto rows = webFolderMenu(window).rows();
  // The last row cannot be removed. The context menu's command says so, while the other way in
  // ends silently.
  if (rows.size() <= 1) {
    if (fromContextMenu)
      MessageModule::Message(window.services().dialogs,
                             "You cannot remove the only web folder from this menu.",
                             "You may choose Reset Configuration from the Configure menu.", "", 1);
    return;
  }
  std::vector<std::string> labels;
  for (const auto& row : rows) labels.push_back(row.label);
  auto* sheet = new RemoveWFWindow(labels, &window);
  connect(sheet, &RemoveWFWindow::removeChosen, this, &WebFolderWindowsPart::removeRow);
  // Whatever was chosen, the first row is the current web folder
  // afterwards: a removal has made it so already (and may have started its
  // job since), Cancel makes it so here.
  connect(sheet, &QDialog::rejected, this, [this] {
    webfolders::WebFolderMenu menu = webFolderMenu(window);
    menu.select(0);
    applyWebFolderMenu(window, menu);
  });
  show(sheet);
}

// Takes the row out of the menu, then deletes its stored records and, if asked, starts the job
// that removes the duplicate. The index is checked against the menu as it is now, and a row
// without a folder name is refused because the records are removed by that name.
void WebFolderWindowsPart::removeRow(int index, bool deleteDuplicate) {
  UiServices& s = window.services();
  AppState& app = s.state;
  webfolders::WebFolderMenu menu = webFolderMenu(window);
  const auto& rows = menu.rows();
  if (index < 0 || static_cast<std::size_t>(index) >= rows.size() || rows[index].folderName().empty()) {
    MessageModule::Message(s.dialogs,
                           "An unexpected error occurred while trying to delete a web folder from "
                           "the web folder drop down menu.",
                           "", "OK", 2);
    return;
  }
  // The name comes from the row's own path, so a web folder whose disk is
  // gone is removed all the same.
  const std::string name = rows[index].folderName();
  // Both strings are copied before remove(), since rows refers into menu: after removing index 1
  // of three rows, that index names the former third row.
  const std::string removedPath = rows[index].path;
  menu.remove(static_cast<std::size_t>(index));
  menu.select(0);
  // The first row becomes current before the records are deleted, so the window has moved to that
  // row when they go.
  applyWebFolderMenu(window, menu);
  removeWebFolderRecords(name, app.prefStr, app.pref3Str, app.AppPrefs);
  app.delWebFolderName = name;
  if (!deleteDuplicate) return;

  // The flag is set before the start, so it already holds when the job begins. The job's end
  // callback clears it again, and if no job starts, the check below does.
  app.RemoveOldWebFolder = true;
  const DuplicateStart started = startDuplicateJob(
      window, DuplicateMode::Remove, [&app](const DuplicateJobResult&) { app.RemoveOldWebFolder = false; },
      [this, name, removedPath] {
        // The row has left the menu by now, so its name and path are added by hand. They are
        // captured by value because this function may have returned before they are used.
        DuplicateJobPaths paths = duplicatePathsFor(window);
        paths.delWebFolderName = name;
        paths.webFolderPaths.push_back(removedPath);
        return paths;
      });
  if (started != DuplicateStart::Started) app.RemoveOldWebFolder = false;
  // Only a busy runner is reported here; any other failure to start passes without a message from
  // this method.
  if (started == DuplicateStart::Busy)
    MessageModule::Message(s.dialogs, "The duplicate web folder could not be deleted now.",
                           "Another job is running. Please try again when it has ended.", "OK", 1);
}

// ------------------------------------------------------------------- label

void WebFolderWindowsPart::ApplyCustomLabel() {
  window.part<LogAreaPart>()->CheckTextLogCodeField();
  const webfolders::WebFolderMenu menu = webFolderMenu(window);
  const auto& rows = menu.rows();
  const int current = menu.current();
  // Without a valid selection there is no label to change, and no sheet opens.
  if (current < 0 || static_cast<std::size_t>(current) >= rows.size()) return;
  std::vector<std::string> labels;
  for (const auto& row : rows) labels.push_back(row.label);
  UiServices& s = window.services();
  auto* sheet = new CustomizeWFNWindow(rows[current].label, labels, s.settings.getBool("CaseSensitive"),
                                       s.dialogs, &window);
  connect(sheet, &CustomizeWFNWindow::labelChosen, this,
          [this, current](const QString& label) {
            // The row is found by its position at the time the sheet opened, so this relies on the
            // row order staying the same until a label is chosen.
            webfolders::WebFolderMenu now = webFolderMenu(window);
            now.setLabel(static_cast<std::size_t>(current), utf8(label));
            now.select(current);
            applyWebFolderMenu(window, now);
          });
  show(sheet);
}

// ------------------------------------------------------------------- order

void WebFolderWindowsPart::MoveWebFolders() {
  window.part<LogAreaPart>()->CheckTextLogCodeField();
  const auto rows = webFolderMenu(window).rows();
  if (rows.size() < 2) return;
  std::vector<std::string> texts;
  // The sheet gets the whole text and not just the label, because parseRow() has to rebuild each
  // row from the text that comes back.
  for (const auto& row : rows) texts.push_back(row.text());
  auto* sheet = new MoveWFWindow(texts, &window);
  connect(sheet, &MoveWFWindow::orderChosen, this,
          [this](const std::vector<std::string>& order) {
            std::vector<webfolders::WebFolderMenuRow> rows;
            for (const std::string& text : order) rows.push_back(webfolders::parseRow(text));
            webfolders::WebFolderMenu now = webFolderMenu(window);
            now.setRows(std::move(rows));
            // The first row of the new order becomes the current web folder, whichever was current
            // before.
            now.select(0);
            applyWebFolderMenu(window, now);
          });
  show(sheet);
}

}  // namespace trimora::ui
