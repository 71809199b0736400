#pragma once
// "Questions & Answers": three questions about Smart Handling with their
// answers, read-only; the word of each "Question:" and "Answer:" label
// line is bold (found in the text, so any wording keeps its labels). Close
// or Return closes it. Deleted when closed.

#include <QDialog>

class QTextEdit;

namespace trimora::ui {

class QuestionsAnswers : public QDialog {
  Q_OBJECT
 public:
  explicit QuestionsAnswers(QWidget* parent = nullptr);

  QTextEdit* textField() const { return textField_; }

 private:
  QTextEdit* textField_ = nullptr;
};

}  // namespace trimora::ui
