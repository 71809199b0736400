/*
 * Shows the short guide read-only and can save it as a text file. Saving takes the text back from
 * the field, puts a blank first line before it and writes it to the file picked by the user; a
 * failure is told in a message and leaves the window open for another try.
 */
#include "ui/guidance/QuickStart.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "app/Dialogs.h"
#include "platform/Files.h"
#include "ui/app/FilePicker.h"
#include "ui/app/FileTypeFilters.h"
#include "ui/guidance/GuidanceTexts.h"
#include "ui/app/Keyboard.h"

namespace trimora::ui {

QuickStart::QuickStart(AppState& state, Dialogs& dialogs, FilePicker& files, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      state_(state),
      dialogs_(dialogs),
      files_(files) {
  setObjectName(QStringLiteral("QuickStart"));
  setWindowTitle(QStringLiteral("Quick Start"));
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  theText_ = new QPlainTextEdit(this);
  theText_->setObjectName(QStringLiteral("theText"));
  theText_->setAccessibleName(QStringLiteral("Quick Start"));
  theText_->setPlainText(guidanceText(QStringLiteral("quickstart.txt")));
  theText_->setReadOnly(true);
  theText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  theText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* save = new QPushButton(QStringLiteral("Save..."), this);
  save->setObjectName(QStringLiteral("PushButton2"));
  // Without this, Return would press Save while it has the focus; now it closes the window from
  // there too.
  save->setAutoDefault(false);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("PushButton1"));
  close->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(save);
  buttons->addSpacing(10);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->addWidget(theText_, 1);
  layout->addSpacing(10);
  layout->addLayout(buttons);

  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(save, &QPushButton::clicked, this, &QuickStart::PushButton2_Action);

  keyboardWalk(this);
  setMinimumSize(QSize(495, 370).expandedTo(minimumSizeHint()));
  resize(minimumSize());
}

// QPlainTextEdit joins its paragraphs with LF, whatever line ends the loaded text had.
QString QuickStart::text() const { return theText_->toPlainText(); }

void QuickStart::PushButton2_Action() {
  const std::vector<std::string> chosen = files_.pick(
      {.mode = PickRequest::Mode::Save,
       .title = "Save Quick Start",
       .suggestedName = "Quick Start",
       .nameFilters = {nameFilter("text/plain", QStringLiteral("Text files")).toStdString()}});
  // Nothing was picked, so nothing is written and no message appears.
  if (chosen.empty()) return;
  // The first line holds a single space and ends with state_.brk; the guide's own lines keep their
  // LF. toStdString makes the data UTF-8.
  const std::string data = " " + state_.brk + text().toStdString();
  const platform::FileResult written = platform::saveChosenFile(chosen.front(), data);
  // The reason for the failure goes into the explanation below the message.
  if (!written)
    MessageModule::Message(dialogs_, "Could not create the text file.", written.error, "",
                           static_cast<int>(DialogIcon::Caution));
}

}  // namespace trimora::ui
