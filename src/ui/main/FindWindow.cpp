/*
 * Builds a window-modal dialog that asks for a search text and reports to two callbacks given by
 * its creator. Each edit goes to typed; a press of Find passes the field's text to find and then
 * closes the dialog, while Cancel closes it without calling find. The signals are connected before
 * the field is filled, so the first text takes the same path as a typed one.
 */
#include "ui/main/FindWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/app/Fonts.h"
#include "ui/app/Keyboard.h"

namespace trimora::ui {

FindWindow::FindWindow(const QString& text, std::function<void(const QString&)> typed,
                       std::function<void(const QString&)> find, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("FindWindow"));
  setWindowTitle(QStringLiteral("Find String"));
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);

  auto* label = new QLabel(QStringLiteral("Find string:"), this);
  label->setObjectName(QStringLiteral("StaticText2"));
  changeFontSize(label, 1);
  FindText = new QLineEdit(this);
  FindText->setObjectName(QStringLiteral("FindText"));
  FindText->setAccessibleName(QStringLiteral("Find string:"));
  FindText->setMaxLength(255);
  label->setBuddy(FindText);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("CancelFind"));
  // Keeps Cancel from becoming the default button when it has the focus, so Find stays the
  // default.
  cancel->setAutoDefault(false);
  FindButton = new QPushButton(QStringLiteral("Find"), this);
  FindButton->setObjectName(QStringLiteral("FindButton"));
  FindButton->setDefault(true);
  FindButton->setEnabled(false);

  connect(FindText, &QLineEdit::textChanged, this, [this, typed = std::move(typed)](const QString& now) {
    FindButton->setEnabled(!now.isEmpty());
    typed(now);
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(FindButton, &QPushButton::clicked, this, [this, find = std::move(find)] {
    // The search's message shows while the dialog is still open.
    find(FindText->text());
    accept();
  });
  // A non-empty text fires textChanged here, which enables Find and calls typed once; an empty one
  // changes nothing, so Find stays disabled.
  FindText->setText(text);
  FindText->selectAll();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addSpacing(12);
  buttons->addWidget(FindButton);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 14, 22, 16);
  layout->addWidget(label);
  layout->addWidget(FindText);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  keyboardWalk(this);
  // 280 by 119 is the least size: a size hint of 300 by 110 would give 300 by 119.
  setFixedSize(QSize(280, 119).expandedTo(sizeHint()));
  FindText->setFocus();
}

}  // namespace trimora::ui
