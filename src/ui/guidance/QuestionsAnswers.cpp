/*
 * Shows the questions and answers as read-only text. The constructor loads plain text, and
 * boldLabels then walks its blocks and formats the label lines, so the text itself carries no
 * markup.
 */
#include "ui/guidance/QuestionsAnswers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/guidance/GuidanceTexts.h"
#include "ui/app/Keyboard.h"

namespace trimora::ui {

namespace {

// Makes the label word of every line "Question:" or "Answer:" bold; the
// colon stays plain.
void boldLabels(QTextDocument& doc) {
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  // The whole line must match, letter case included: a line such as "Question: why?" stays plain.
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const QString line = b.text();
    if (line != QLatin1String("Question:") && line != QLatin1String("Answer:")) continue;
    QTextCursor c(&doc);
    c.setPosition(b.position());
    // The selection ends one character early to leave out the colon: "Answer:" has 7 characters,
    // of which 6 become bold.
    c.setPosition(b.position() + static_cast<int>(line.size()) - 1, QTextCursor::KeepAnchor);
    // Merging sets only the weight and keeps the rest of the character format.
    c.mergeCharFormat(bold);
  }
}

}  // namespace

QuestionsAnswers::QuestionsAnswers(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("QuestionsAnswers"));
  setWindowTitle(QStringLiteral("Questions & Answers"));
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  textField_ = new QTextEdit(this);
  textField_->setObjectName(QStringLiteral("textField"));
  textField_->setAccessibleName(QStringLiteral("Questions and answers"));
  textField_->setAcceptRichText(false);
  textField_->setPlainText(guidanceText(QStringLiteral("qanda.txt")));
  // Must follow setPlainText, which replaces the content and its formats.
  boldLabels(*textField_->document());
  textField_->setReadOnly(true);
  textField_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  textField_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  textField_->moveCursor(QTextCursor::Start);

  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("CloseiWebButton"));
  close->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->addWidget(textField_, 1);
  layout->addSpacing(10);
  layout->addLayout(buttons);
  connect(close, &QPushButton::clicked, this, &QDialog::close);

  keyboardWalk(this);
  // 495 x 370 is the least size; a layout that needs more in either direction raises it.
  setMinimumSize(QSize(495, 370).expandedTo(minimumSizeHint()));
  resize(minimumSize());
}

}  // namespace trimora::ui
