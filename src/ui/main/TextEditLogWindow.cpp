/*
 * The constructor does nearly all the work: it creates the widgets, connects them, lays them out
 * and fixes the size last, because the size hint depends on the finished layout. From then on the
 * dialog only reports. The check box goes straight to the callback, and the two buttons end the
 * dialog with QDialog's accepted or rejected result. Nothing here opens the log, so that is left
 * to whoever shows the dialog.
 */
#include "ui/main/TextEditLogWindow.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/app/Fonts.h"
#include "ui/app/Pictures.h"
#include "ui/app/Keyboard.h"

namespace trimora::ui {

QString TextEditLogWindow::logLine(int functionIndex) {
  // An index other than 1 or 2 takes the third name, so no value is refused. Index 2 gives "At
  // present the Link Checker Log will be opened."
  const char* log = functionIndex == 1 ? "Tag Checker" : functionIndex == 2 ? "Link Checker" : "Rerozovar";
  return QStringLiteral("Each function has its own log, so there are three of them.\n"
                        "At present the %1 Log will be opened.")
      .arg(QLatin1String(log));
}

TextEditLogWindow::TextEditLogWindow(int functionIndex, std::function<void(bool)> dontShowChanged,
                                     QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("TextEditLogWindow"));
  setWindowTitle(QStringLiteral("Open History Log with Text Editor"));
  setWindowModality(Qt::WindowModal);
  // The dialog deletes itself when it closes, so it must be created with new, and a plain pointer
  // to it must not be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("iconCanvas2"));
  icon->setPixmap(TMRicon().scaled(72, 72, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  icon->setFixedSize(72, 72);
  icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* title = new QLabel(
      QStringLiteral("Your text editor will open the history log that belongs to the current "
                     "setting of the Function Menu."),
      this);
  title->setObjectName(QStringLiteral("StaticText1"));
  title->setWordWrap(true);
  changeFontSize(title, 1);
  // The font is copied after changeFontSize(), so the bold version keeps the changed size.
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);

  auto* which = new QLabel(logLine(functionIndex), this);
  which->setObjectName(QStringLiteral("StaticText2"));
  which->setWordWrap(true);
  changeFontSize(which, -1);

  DontShowMsg1 = new QCheckBox(QStringLiteral("&Don't show this message again."), this);
  DontShowMsg1->setObjectName(QStringLiteral("DontShowMsg1"));
  // The callback runs at the click itself, so a later Cancel does not take the choice back. The
  // function must hold a callable target, since calling an empty std::function throws.
  connect(DontShowMsg1, &QCheckBox::clicked, this,
          [changed = std::move(dontShowChanged)](bool on) { changed(on); });

  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("CancelTextEditLog"));
  // With auto-default left on, Cancel would become the default button on taking the focus, and
  // Enter would then press it.
  cancel->setAutoDefault(false);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("OKTextEditLog"));
  ok->setDefault(true);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  texts->addWidget(title);
  texts->addSpacing(6);
  texts->addWidget(which);
  texts->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addSpacing(8);
  top->addLayout(texts, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(DontShowMsg1);
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addSpacing(10);
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(25, 17, 24, 16);
  layout->addLayout(top, 1);
  layout->addSpacing(12);
  layout->addLayout(buttons);

  keyboardWalk(this);
  // Width and height grow separately: a size hint of 500 by 140 gives a dialog of 500 by 155.
  setFixedSize(QSize(475, 155).expandedTo(sizeHint()));
}

}  // namespace trimora::ui
