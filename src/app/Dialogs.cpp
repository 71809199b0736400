/*
 * Builds a DialogRequest from plain arguments, hands it to the Dialogs implementation and
 * translates the button pressed. Confirm reduces up to three answers to a bool plus the caller's
 * flag; Message shows one button and ignores the answer.
 */
#include "app/Dialogs.h"

namespace trimora {

bool ConfirmModule::Confirm(Dialogs& dialogs, bool& extraCancelButton, std::string_view message,
                            std::string_view explanation, std::string_view action,
                            std::string_view other, int icon, SafeChoice safe,
                            ReturnGives returnGives) {
  DialogRequest req;
  req.message = message;
  req.explanation = explanation;
  req.icon = icon;
  req.showCancel = true;
  // Copied first because the same flag later carries the answer back.
  const bool threeButtons = extraCancelButton;
  if (threeButtons) {
    req.showThird = true;
    req.thirdCaption = other;
  } else {
    req.cancelCaption = other.empty() ? std::string_view("Cancel") : other;
  }
  req.actionCaption = action.empty() ? std::string_view("OK") : action;
  req.escapeButton = safe == SafeChoice::Action ? DialogButton::Action : DialogButton::Cancel;
  switch (returnGives) {
    case ReturnGives::Action: req.returnButton = DialogButton::Action; break;
    case ReturnGives::Cancel: req.returnButton = DialogButton::Cancel; break;
    case ReturnGives::Third:
      // Without a third button, Return falls back to Cancel, so the default is a button that is
      // shown.
      req.returnButton = threeButtons ? DialogButton::Third : DialogButton::Cancel;
      break;
  }

  switch (dialogs.show(req)) {
    case DialogButton::Action:
      return true;
    case DialogButton::Cancel:
      // Gives true for Cancel among three buttons and false when there were only two.
      extraCancelButton = threeButtons;
      return false;
    case DialogButton::Third:
      extraCancelButton = false;
      return false;
    // The flag keeps its value here, so a three-button question reads as cancelled.
    case DialogButton::None:
      break;
  }
  return false;
}

void MessageModule::Message(Dialogs& dialogs, std::string_view message,
                            std::string_view explanation, std::string_view button, int icon) {
  DialogRequest req;
  req.message = message;
  req.explanation = explanation;
  req.icon = icon;
  req.actionCaption = button.empty() ? std::string_view("OK") : button;
  dialogs.show(req);
}

}  // namespace trimora
