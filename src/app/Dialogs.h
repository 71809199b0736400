#pragma once
// The program's two modal dialogs: a question with an action button, a
// cancel button and, on request, a third button; and a notice with one
// button. The user interface implements Dialogs (blocking a worker until the
// user has answered); tests use a scripted double.

#include <string>
#include <string_view>

namespace trimora {

enum class DialogIcon : int { Note = 0, Caution = 1, Stop = 2 };
enum class DialogButton { Action, Cancel, Third, None };

// Which answer of a question changes nothing: Escape and the window's
// close box give it, so a hurried key never writes, deletes or moves a
// file. Most questions have it on the cancel button; one whose action
// button is the harmless choice ("Cancel" against "Restore") says so.
enum class SafeChoice { Cancel, Action };

// What Return gives. The action button where it changes none of the
// user's files or only confirms the very change the user's own click just
// asked for ("Reset", "Remove"); else the choice that changes none of them
// (the duplicate against the original, "Save Log..." against "Clear"),
// also where the question's own text advises against its action ("it is
// recommended to cancel").
enum class ReturnGives { Action, Cancel, Third };

struct DialogRequest {
  std::string message;
  std::string explanation;  // empty: no secondary text
  std::string actionCaption;
  std::string cancelCaption;  // empty: the dialog's own caption
  std::string thirdCaption;   // empty: the dialog's own caption
  bool showCancel = false;
  bool showThird = false;
  int icon = 0;
  // The button Escape and the close box press; a notice has only its
  // action button.
  DialogButton escapeButton = DialogButton::Cancel;
  // The default button, the one Return presses.
  DialogButton returnButton = DialogButton::Action;
  // A check box under the text (its caption; empty: none), unticked at
  // first; after the answer *checked says whether the user ticked it.
  std::string checkBoxCaption;
  bool* checked = nullptr;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows the dialog modally and returns the button pressed.
  virtual DialogButton show(const DialogRequest& request) = 0;
};

namespace ConfirmModule {
// True only when the action button was pressed. extraCancelButton is the
// in/out flag of the three-button protocol: set it before the call to ask
// for a third button (its caption is `other`); afterwards, with a False
// result, True means Cancel and False the third button. safe names the
// choice that Escape and the close box give, returnGives the one Return gives.
bool Confirm(Dialogs& dialogs, bool& extraCancelButton, std::string_view message,
             std::string_view explanation, std::string_view action, std::string_view other,
             int icon, SafeChoice safe = SafeChoice::Cancel,
             ReturnGives returnGives = ReturnGives::Action);
}  // namespace ConfirmModule

namespace MessageModule {
void Message(Dialogs& dialogs, std::string_view message, std::string_view explanation,
             std::string_view button, int icon);
}  // namespace MessageModule

}  // namespace trimora
