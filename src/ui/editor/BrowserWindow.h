#pragma once
// "HTML Viewer": a page of the web folder or its duplicate as a browser
// shows it, in the embedded engine. The main window's page view places,
// fills and shows it (showPage); its Close button stores its size and
// place, hides it and clears the view, so the window and its once-only
// notice live on. It opens no second window: the first request of a page
// for one is answered with a notice that offers to view pages in the web
// browser instead; "Use Web Browser" there, or in Help, turns that setting
// on, shows the page again (now in the browser) and closes this window for
// good (closedForBrowser; the next page opens a new one).

#include <QWidget>

#include <functional>

#include "ui/app/UiServices.h"

class QLineEdit;
class QPushButton;

#include "ui/app/ViewerEditing.h"

namespace trimora::ui {

class PageView;

class BrowserWindow : public QWidget, public ViewerEditing {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 940, kDesignHeight = 620;
  static constexpr int kMinimumWidth = 630, kMinimumHeight = 410;

  // viewPage: the main window's page view of its selected row.
  BrowserWindow(UiServices& services, std::function<void()> viewPage, QWidget* parent = nullptr);

  // Sizes and places the window from the stored geometry, shows the label
  // after "File:", shows the window and loads url.
  void showPage(const QUrl& url, const QString& label);

  PageView* PageViewer = nullptr;
  QLineEdit* PathName = nullptr;
  QPushButton* HelpButton = nullptr;
  QPushButton* PushButton1 = nullptr;  // "Close"
  bool Message1Shown = false;

 signals:
  void closedForBrowser();

 public:
  bool viewerHasFocus(const QWidget* focus) const override;
  void viewerEdit(const QString& item) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void PushButton1_Action();
  void HelpButton_Action();
  void subwindowRequested();
  void useBrowser();

  UiServices& services_;
  std::function<void()> viewPage_;
  bool placed_ = false;  // shown once: its place is its own since
};

}  // namespace trimora::ui
