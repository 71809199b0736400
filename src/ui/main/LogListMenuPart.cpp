/*
 * Builds a contextual menu for the log list on request and passes its commands on to the two view
 * buttons, so the work behind a command stays with the button. The items come from the selection,
 * LogItem and FunctionIndex at that moment, so each request makes a new menu.
 */
#include "ui/main/LogListMenuPart.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "logs/RowTexts.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

LogListMenuPart::LogListMenuPart(MainWindow& w) : MainWindowPart(w) {
  QTableView* list = w.controls().LogList;
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(list, &QWidget::customContextMenuRequested, list,
                   [this](const QPoint& pos) { LogList_ConstructContextualMenu(pos); });
}

QMenu* LogListMenuPart::LogList_ConstructContextualMenu(const QPoint& pos) {
  const MainWindowControls& c = window.controls();
  const std::vector<std::string> items = logs::contextMenuItems(
      static_cast<std::size_t>(c.LogList->selectionModel()->selectedRows().size()),
      window.state().LogItem, window.services().state.FunctionIndex,
      window.services().settings.getBool("AddAltAttributesToOpt"));
  if (items.empty()) return nullptr;
  auto* menu = new QMenu(c.LogList);
  menu->setObjectName("LogListMenu");
  // popup() returns while the menu is still open, so the menu deletes itself on closing. A caller
  // must not keep the returned pointer beyond that.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const std::string& item : items) {
    if (item == "-") {
      menu->addSeparator();
      continue;
    }
    QPushButton* button = item == "View Page" || item == "View Image" ? c.ViewButton : c.ViewCodeButton;
    QAction* action = menu->addAction(QString::fromStdString(item));
    // The state is copied once. Should the button be disabled while the menu is open, click() does
    // nothing.
    action->setEnabled(button->isEnabled());
    QObject::connect(action, &QAction::triggered, button, &QPushButton::click);
  }
  menu->popup(c.LogList->viewport()->mapToGlobal(pos));
  return menu;
}

}  // namespace trimora::ui
