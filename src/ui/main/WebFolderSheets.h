#pragma once
// The three small windows that manage the web-folder menu, each a
// window-modal dialog of fixed size without a close button, built afresh
// from the menu's rows at every opening and given back through a signal:
//
//   RemoveWFWindow       "Remove Web Folder": one web folder picked by its
//                        label, with or without its duplicate
//   CustomizeWFNWindow   "Apply Custom Label": a new label for the current
//                        row, checked by the label rules
//   MoveWFWindow         "Move Web Folders": the rows picked one after
//                        another into a new order
//
// They change nothing themselves: the part that opened one applies what it
// gives (WebFolderWindowsPart).

#include <QDialog>

#include <string>
#include <vector>

#include "webfolders/WebFolderOrder.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trimora {
class Dialogs;
}

namespace trimora::ui {

// What the three windows share: no close button, modal within the window
// that opened it, and the design's size unless the desktop's font needs more.
class WebFolderSheet : public QDialog {
  Q_OBJECT
 public:
  WebFolderSheet(const char* name, const char* title, QWidget* parent);

 protected:
  void fixSize(QSize design);
};

class RemoveWFWindow : public WebFolderSheet {
  Q_OBJECT
 public:
  // labels: the label of every menu row, in menu order.
  RemoveWFWindow(const std::vector<std::string>& labels, QWidget* parent);

  QComboBox* WFList = nullptr;
  QCheckBox* DeleteDup = nullptr;
  QPushButton* CancelRemoveWF = nullptr;
  QPushButton* OKRemoveWF = nullptr;

 signals:
  // "Remove": the row at index, and whether its duplicate goes too.
  void removeChosen(int index, bool deleteDuplicate);
};

class CustomizeWFNWindow : public WebFolderSheet {
  Q_OBJECT
 public:
  // labels: every row's label (the current one's included); currentLabel:
  // the current row's. Refusals are told through dialogs.
  CustomizeWFNWindow(const std::string& currentLabel, std::vector<std::string> labels,
                     bool caseSensitive, Dialogs& dialogs, QWidget* parent);

  QLabel* StaticText1 = nullptr;
  QLineEdit* CustomizedName = nullptr;
  QPushButton* CancelRenameWFN = nullptr;
  QPushButton* OKRenameWFN = nullptr;

  void OKRenameWFN_Action();

 signals:
  // An accepted label, exactly as typed.
  void labelChosen(const QString& label);

 private:
  std::vector<std::string> labels_;
  bool caseSensitive_;
  Dialogs& dialogs_;
};

class MoveWFWindow : public WebFolderSheet {
  Q_OBJECT
 public:
  // rows: every row's whole text, in menu order.
  MoveWFWindow(std::vector<std::string> rows, QWidget* parent);

  QLabel* StaticText1 = nullptr;
  QPlainTextEdit* ListField = nullptr;
  QComboBox* WFList = nullptr;
  QPushButton* ResetButton = nullptr;
  QPushButton* CancelMoveWF = nullptr;
  QPushButton* OKMoveWF = nullptr;

  void WFList_Change(int index);
  void ResetButton_Action();

 signals:
  // "Done": the rows in their new order.
  void orderChosen(const std::vector<std::string>& rows);

 private:
  void showOrder();
  webfolders::WebFolderOrder order_;
};

}  // namespace trimora::ui
