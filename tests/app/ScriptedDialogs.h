#pragma once
// A Dialogs double for tests: answers questions from a script and records
// every dialog shown. A notice (no cancel button) that has no scripted
// answer gets the action button; an unscripted question fails the test.
// Safe to call from a job's thread.

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <vector>

#include "app/Dialogs.h"

namespace trimora {

class ScriptedDialogs : public Dialogs {
 public:
  ScriptedDialogs() = default;
  explicit ScriptedDialogs(std::initializer_list<DialogButton> answers) : answers_(answers) {}

  void answer(DialogButton button) {
    std::lock_guard lock(mutex_);
    answers_.push_back(button);
  }
  // The next question with a check box gets it ticked.
  void tickNextCheckBox() {
    std::lock_guard lock(mutex_);
    ++ticks_;
  }

  DialogButton show(const DialogRequest& request) override {
    std::lock_guard lock(mutex_);
    shown_.push_back(request);
    if (request.checked && ticks_ > 0) {
      *request.checked = true;
      --ticks_;
    }
    if (!answers_.empty()) {
      DialogButton b = answers_.front();
      answers_.pop_front();
      return b;
    }
    if (request.showCancel) {
      ADD_FAILURE() << "unscripted question: " << request.message;
      return DialogButton::Cancel;
    }
    return DialogButton::Action;
  }

  std::vector<DialogRequest> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return shown_.size();
  }
  // The message of the last dialog, "" when none was shown.
  std::string lastMessage() const {
    std::lock_guard lock(mutex_);
    return shown_.empty() ? std::string() : shown_.back().message;
  }
  bool allAnswersUsed() const {
    std::lock_guard lock(mutex_);
    return answers_.empty();
  }

 private:
  mutable std::mutex mutex_;
  std::deque<DialogButton> answers_;
  int ticks_ = 0;
  std::vector<DialogRequest> shown_;
};

}  // namespace trimora
