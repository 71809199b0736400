#pragma once
// File and folder choosers as Qt's own (non-native) file dialog, so that
// the prompt and the button captions the program gives are shown. Files
// whose names start with "." are not listed; folders always are, those
// starting with "." included.

#include <QSortFilterProxyModel>

#include <functional>
#include <string>

#include "ui/app/FilePicker.h"

class QWidget;

namespace trimora::ui {

// The list filter of the open dialogs: hides files named ".something" and
// those a request's test refuses, keeps every folder.
class DotFileFilter : public QSortFilterProxyModel {
 public:
  explicit DotFileFilter(QObject* parent = nullptr,
                         std::function<bool(const std::string& name)> accepts = {})
      : QSortFilterProxyModel(parent), accepts_(std::move(accepts)) {}

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

 private:
  std::function<bool(const std::string& name)> accepts_;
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
