#pragma once
// File and folder choosers as Qt's own (non-native) file dialog, so that
// the prompt and the button captions the program gives are shown. Files
// whose names start with "." are not listed; folders always are, those
// starting with "." included.

#include <QSortFilterProxyModel>

#include "ui/app/FilePicker.h"

class QWidget;

namespace trimora::ui {

// The list filter of the open dialogs: hides files named ".something",
// keeps every folder.
class DotFileFilter : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override;
};

class QtFilePicker : public FilePicker {
 public:
  std::vector<std::string> pick(const PickRequest& request) override;

  // The window the dialog belongs to; none: a window of its own.
  void setParentWindow(QWidget* window) { parent_ = window; }

 private:
  QWidget* parent_ = nullptr;
};

}  // namespace trimora::ui
