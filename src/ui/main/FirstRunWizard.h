#pragma once
// The first-run wizard as the main window's start-up sees it. With no web
// folder configured yet, the start-up keeps the main window hidden, sets
// AppState::WelcomeVisible and asks the wizard to show itself; from then on
// the wizard has the stage: it configures the web folder and the output
// folder and, at its Finish, builds the duplicate and shows the main window
// through StartupPart::startNormally (StartupPart.h).
//
//   MyWizard wizard(...);
//   window.part<StartupPart>()->setFirstRunWizard(&wizard);   // before startUp()
//   window.startUp();

namespace trimora::ui {

class FirstRunWizard {
 public:
  virtual ~FirstRunWizard() = default;
  // Shows the wizard, modeless, on its first page.
  virtual void showWizard() = 0;
};

// Until the wizard exists: shows nothing.
class NoFirstRunWizard final : public FirstRunWizard {
 public:
  void showWizard() override {}
};

}  // namespace trimora::ui
