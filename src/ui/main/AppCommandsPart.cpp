/*
 * Carries out the window and support commands for the whole application. The constructor binds
 * command names to handlers, which act on the main window or pass an address to the desktop.
 * Opening the window also resets the visibility flags in AppState and then announces the change.
 */
#include "ui/main/AppCommandsPart.h"

#include "app/Dialogs.h"
#include "app/MailLink.h"
#include "platform/System.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

AppCommandsPart::AppCommandsPart(MainWindow& w) : MainWindowPart(w) {
  Actions& actions = w.services().actions;
  // The application's handlers: these work from every window.
  actions.setHandler("FileOpenMainWindow", [this] { openMainWindow(); });
  // QWidget::close sends a close event, so this command meets the same rules as the close box.
  actions.setHandler("FileCloseMainWindow", [this] { window.close(); });
  actions.setHandler("HelpCustomerSupport", [this] { productSupport(); });
}

void AppCommandsPart::openMainWindow() {
  AppState& app = window.services().state;
  app.MainWindowVisible = true;
  app.MainWindowClosed = false;
  window.show();
  // A window that is already visible may lie behind others, so show alone would not be enough: it
  // is also raised and asked to take the focus.
  window.raise();
  window.activateWindow();
  window.stateChanged();
}

void AppCommandsPart::productSupport() {
  UiServices& s = window.services();
  DialogRequest q;
  q.message =
      "On our support page you will find answers to frequently asked questions.\n"
      "Press the Support button to go directly to our support page.";
  q.explanation = "Press the Email button only in the event that our website is offline.";
  q.actionCaption = "Support";
  q.thirdCaption = "Email";
  q.cancelCaption = "Cancel";
  q.showCancel = true;
  q.showThird = true;
  q.icon = 0;
  switch (s.dialogs.show(q)) {
    case DialogButton::Action:
      s.desktop.openUrl(s.settings.getText("SupportPage"));
      break;
    case DialogButton::Third:
      // The subject is percent-encoded: a user name holding "&", "?" or "#"
      // stays part of it and adds no field to the mail.
      s.desktop.openUrl(mailLink(s.settings.getText("SupportMail"),
                                 mailSubject("Support TMR", s.state.thisVersionNumber,
                                             platform::systemVersion(), s.state.theUserName)));
      break;
    // Cancel lands here and opens nothing.
    default:
      break;
  }
}

}  // namespace trimora::ui
