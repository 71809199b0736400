#pragma once
// The broken-links notice: shown when a link-check run with external
// checking reports it (RunObserver::showBrokenLinksAdvice) and the user has
// not silenced it (MainWindowState::DontShowBrokenLinksMsg, stored as
// "DontShowBrokenLinksMsg" in "Dialog Preferences"). A notice still open
// is brought to the front again, its box as the user left it.
//
// The run's link check gets the flag when the run is made:
//   links.setDontShowBrokenLinksMsg(window.state().DontShowBrokenLinksMsg);

#include <QPointer>

#include "ui/main/BrokenLinksWindow.h"
#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class BrokenLinksPart : public MainWindowPart {
 public:
  using MainWindowPart::MainWindowPart;

  void showBrokenLinksAdvice() override;
  // The notice while it is open, else nullptr.
  BrokenLinksWindow* notice() const { return notice_; }

 private:
  QPointer<BrokenLinksWindow> notice_;
};

}  // namespace trimora::ui
