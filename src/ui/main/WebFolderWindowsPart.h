#pragma once
// The commands that manage the web-folder menu through its small windows
// (WebFolderSheets.h): remove a web folder, give the current one a custom
// label, put the web folders in a new order; and the menu's context menu,
// which offers them beside Add and Sort, built from the rows at each click.
// The current logs are kept by web-folder path, so they stay with their
// web folders through all of this.

#include <QObject>
#include <QDialog>
#include <QPointer>

#include "ui/main/MainWindowPart.h"



namespace trimora::ui {

class WebFolderWindowsPart : public QObject, public MainWindowPart {
 public:
  explicit WebFolderWindowsPart(MainWindow& window);

  // Configure menu and context menu; fromContextMenu: with one row the
  // removal says why it cannot be done.
  void RemoveWebFolder(bool fromContextMenu = false);
  void ApplyCustomLabel();
  void MoveWebFolders();
  // Fills ContextualMenu2 from the menu's rows now.
  void buildContextMenu();

  // The window now open (nullptr when none), for tests.
  QDialog* openWindow() const { return open_; }

 private:
  void removeRow(int index, bool deleteDuplicate);
  void show(QDialog* sheet);

  QPointer<QDialog> open_;
};

}  // namespace trimora::ui
