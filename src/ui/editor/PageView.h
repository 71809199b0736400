#pragma once
// The embedded browser engine of the page viewer, behind a small
// interface: the program makes real engine views (src/ui/webengine), the
// tests make fakes that record what they were asked to load.

#include <QUrl>
#include <QWidget>

namespace trimora::ui {

class PageView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // Shows the page at url (a file URL).
  virtual void load(const QUrl& url) = 0;
  // Shows an empty page, so that the next page does not first show the
  // last one.
  virtual void clear() = 0;
  // The Edit menu's "EditCut", "EditCopy" or "EditSelectAll" on the page.
  virtual void edit(const QString& item) = 0;

 signals:
  // A page did not load (or its renderer ended).
  void loadFailed();
  // The page asked for a new window (a link's target, a script); none is
  // opened.
  void newWindowRequested();
};

class PageViewMaker {
 public:
  virtual ~PageViewMaker() = default;
  virtual PageView* make(QWidget* parent) = 0;
};

}  // namespace trimora::ui
