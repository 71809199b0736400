#pragma once
// A Dialogs double: answers from a script, remembers every request.
#include <deque>
#include <vector>

#include "app/Dialogs.h"

namespace trimora::testing {

class ScriptedDialogs : public Dialogs {
 public:
  std::deque<DialogButton> answers;  // empty: Action for notices, Cancel for questions
  std::vector<DialogRequest> shown;

  DialogButton show(const DialogRequest& request) override {
    shown.push_back(request);
    if (answers.empty()) return request.showCancel ? DialogButton::Cancel : DialogButton::Action;
    DialogButton b = answers.front();
    answers.pop_front();
    return b;
  }
};

}  // namespace trimora::testing
