/*
 * Builds the embedded viewer's window and handles its life. showPage takes size and place from
 * AppState before it loads; Close, Escape and the window manager's close all end in
 * PushButton1_Action, which writes the geometry back and clears the view. The subwindow notice and
 * Help can both lead to useBrowser, which changes the setting, repeats the page view and gives
 * this window up.
 */
#include "ui/editor/BrowserWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

#include "editor/WindowPlacing.h"
#include "ui/editor/PageView.h"
#include "ui/editor/ViewerStrip.h"

namespace trimora::ui {

// isAncestorOf() is false for the widget itself, so the view is compared as well. A null focus,
// when no widget has it, counts as elsewhere.
bool BrowserWindow::viewerHasFocus(const QWidget* focus) const {
  return focus && (focus == PageViewer || PageViewer->isAncestorOf(focus));
}

void BrowserWindow::viewerEdit(const QString& item) { PageViewer->edit(item); }

BrowserWindow::BrowserWindow(UiServices& services, std::function<void()> viewPage, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(services), viewPage_(std::move(viewPage)) {
  setObjectName("BrowserWindow");
  setWindowTitle("HTML Viewer");
  // CustomizeWindowHint drops the default title bar buttons, so only those listed here are asked
  // for; a close button is not among them.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(kDesignWidth, kDesignHeight);

  PageViewer = services_.pageViews.make(this);
  PageViewer->setObjectName("PageViewer");
  auto* separator = new QFrame(this);
  separator->setObjectName("Separator1");
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  const ViewerStrip strip = makeViewerStrip(this, "PathName");
  PathName = strip.path;
  HelpButton = strip.help;
  PushButton1 = strip.close;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(PageViewer, 1);
  layout->addWidget(separator);
  layout->addWidget(strip.strip);
  services_.actions.addMainMenuBar(this);

  connect(PushButton1, &QPushButton::clicked, this, &BrowserWindow::PushButton1_Action);
  // Escape closes the viewer as its Close button does.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, PushButton1,
          &QPushButton::click);
  connect(HelpButton, &QPushButton::clicked, this, &BrowserWindow::HelpButton_Action);
  // The engine's own signals are answered after it has returned.
  connect(PageViewer, &PageView::newWindowRequested, this, &BrowserWindow::subwindowRequested,
          Qt::QueuedConnection);
  connect(
      PageViewer, &PageView::loadFailed, this,
      [this] {
        // The signal is queued, so the window may have been closed by the time it is handled; a
        // hidden window reports nothing.
        if (!isVisible()) return;
        MessageModule::Message(services_.dialogs,
                               "An unexpected error occurred while trying to display the web page.",
                               "", "OK", static_cast<int>(DialogIcon::Caution));
      },
      Qt::QueuedConnection);
}

void BrowserWindow::showPage(const QUrl& url, const QString& label) {
  const AppState& app = services_.state;
  QRect g = geometry();
  // A stored 0 in either dimension means no usable size, and the window keeps the one it has. The
  // size is set before the place because the centering below depends on it.
  if (app.ViewerWidth != 0 && app.ViewerHeight != 0) g.setSize({app.ViewerWidth, app.ViewerHeight});
  if (auto place = editor::storedViewerPlace(app.ViewerLeft, app.ViewerTop)) {
    g.moveTopLeft({place->left, place->top});
  } else if (!placed_) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      g.moveCenter(screen->availableGeometry().center());
  }
  // With no stored place, only the first call centers the window; later calls leave it where it
  // is.
  setGeometry(g);
  placed_ = true;
  PathName->setText(label);
  show();
  raise();
  activateWindow();
  PageViewer->load(url);
}

void BrowserWindow::PushButton1_Action() {
  AppState& app = services_.state;
  // geometry() leaves out the window frame, as setGeometry() in showPage does, so storing and
  // restoring does not shift the window by the height of its title bar. It is read before hide().
  const QRect g = geometry();
  app.ViewerLeft = g.x();
  app.ViewerTop = g.y();
  app.ViewerHeight = g.height();
  app.ViewerWidth = g.width();
  hide();
  PageViewer->clear();
}

void BrowserWindow::closeEvent(QCloseEvent* event) {
  // The window manager's close does what Close does; the window stays.
  event->ignore();
  PushButton1_Action();
}

void BrowserWindow::subwindowRequested() {
  if (Message1Shown) return;
  // Set before the dialog opens, so that further requests arriving while it is up return at once
  // instead of stacking a second one.
  Message1Shown = true;
  bool noThird = false;
  if (ConfirmModule::Confirm(
          services_.dialogs, noThird,
          "HTML Viewer does not support subwindows.\nIf you want to open a subwindow, you should "
          "select the option to view a web page in your web browser. You can change the viewer "
          "setting under the Extra tab in Preferences. Do you want to do this now?",
          "This message is only shown once.", "Use Web Browser", "Cancel",
          static_cast<int>(DialogIcon::Caution)))
    useBrowser();
}

void BrowserWindow::HelpButton_Action() {
  // A reference into the shared state, used both ways: true on the way in, and read again after
  // the dialog. A false result with extra still true means neither button's action was chosen, so
  // nothing happens; false with extra cleared means Quit.
  bool& extra = services_.state.ExtraCancelButton;
  extra = true;
  const bool browser = ConfirmModule::Confirm(
      services_.dialogs, extra,
      "If the web page did not load in the HTML Viewer or if it is displayed off center, a "
      "restart of Trimora will help.\n\nIf such an error occurs too often, you may prefer to view "
      "your optimized pages in your web browser. You can change the viewer setting under the "
      "Extra tab in Preferences. Do you want to do this now or would you rather quit and restart "
      "Trimora?",
      "Sorry for this inconvenience. In a later version of Trimora this issue may be resolved.",
      "Use Web Browser", "Quit", static_cast<int>(DialogIcon::Caution));
  const bool quit = !browser && !extra;
  // Reset before acting, so the flag does not carry over into later dialogs that use the same
  // state.
  extra = false;
  if (browser) useBrowser();
  else if (quit) quitProgram(services_.actions);
}

void BrowserWindow::useBrowser() {
  // The setting must be on before viewPage_ runs, or the page view would still go by the old one.
  // The signal comes last because its receiver may dispose of this window; no member is touched
  // after it.
  services_.settings.set("ViewPageInBrowser", true);
  if (viewPage_) viewPage_();
  hide();
  emit closedForBrowser();
}

}  // namespace trimora::ui
