#pragma once
// File and folder choosers: the desktop's own dialog where the desktop
// offers one (the portal, GTK, KDE), with the program's prompt as its title
// and its button captions; Qt's own dialog elsewhere, with the prompt above
// the list, where files whose names start with "." are not listed and
// folders always are, those starting with "." included. Each opens over
// the window the user works in.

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

// The chooser's title: the prompt in the desktop's dialog (which has no
// place for a prompt of its own), the title given in Qt's.
std::string chooserTitle(const PickRequest& request, bool desktopDialog);

class QtFilePicker : public FilePicker {
 public:
  std::vector<std::string> pick(const PickRequest& request) override;

  // The window the dialog belongs to when the user works in none of the
  // program's windows.
  void setParentWindow(QWidget* window) { parent_ = window; }

 private:
  QWidget* parent_ = nullptr;
};

}  // namespace trimora::ui
