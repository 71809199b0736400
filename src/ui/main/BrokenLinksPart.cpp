/*
 * Keeps at most one broken-links notice and stores each change of its box in both the window's
 * state and the preferences.
 */
#include "ui/main/BrokenLinksPart.h"

#include "app/MainPrefs.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

void BrokenLinksPart::showBrokenLinksAdvice() {
  if (window.state().DontShowBrokenLinksMsg) return;
  // The notice deletes itself on closing, which empties the QPointer, so null here means build a
  // new one.
  if (!notice_) {
    notice_ = new BrokenLinksWindow(
        [this](bool dontShow) {
          window.state().DontShowBrokenLinksMsg = dontShow;
          window.services().state.AppPrefs.writeItemBoolean(MainPrefs::kDialogs,
                                                            kBrokenLinksMsgKey, dontShow);
          window.stateChanged();
        },
        &window);
    window.services().actions.registerWindow(notice_, FrontWindow::Other);
  }
  notice_->show();
  notice_->raise();
  notice_->activateWindow();
}

}  // namespace trimora::ui
