/*
 * Announces a newer version and takes the user to its download page. The constructor builds the
 * widgets without content; fill() then puts in the version, the changes and the link line, and
 * keeps the link itself in newLink_. That string ties the two halves together: it decides whether
 * the download button is enabled, and it is what DownloadVers_Action opens. The action asks first,
 * hides the window while the browser is asked, and then either calls quit_ or brings the window
 * back with the address to copy.
 */
#include "ui/guidance/VersionWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Dialogs.h"
#include "platform/Desktop.h"
#include "ui/app/Fonts.h"
#include "ui/app/Keyboard.h"

namespace trimora::ui {

namespace {

QString qs(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);  // the server's texts show as sent, never as markup
  return l;
}

}  // namespace

// CustomizeWindowHint switches off the default title bar set, so the window gets just the title
// and the close box named beside it.
VersionWindow::VersionWindow(Dialogs& dialogs, platform::Desktop& desktop,
                             std::function<void()> quit, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      desktop_(desktop),
      quit_(std::move(quit)) {
  setObjectName(QStringLiteral("VersionWindow"));
  setWindowTitle(QStringLiteral("New Version Available"));
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  auto* intro = label(this, "StaticText1",
                      QStringLiteral("There is a newer version of Trimora.\n\n"
                                     "It is highly recommended that you keep updated."));
  intro->setWordWrap(true);
  setTextColour(intro, QColor(0x00, 0x00, 0x7F));

  auto* versionCaption = label(this, "StaticText2", QStringLiteral("Version:"));
  versionText_ = label(this, "VersionText", QString());
  versionText_->setAccessibleName(QStringLiteral("Version:"));
  versionText_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* changesCaption = label(this, "StaticText3", QStringLiteral("These are the changes:"));
  changeField_ = new QPlainTextEdit(this);
  changeField_->setObjectName(QStringLiteral("ChangeField"));
  changeField_->setAccessibleName(QStringLiteral("These are the changes:"));
  changeField_->setReadOnly(true);
  changeField_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  changesCaption->setBuddy(changeField_);

  // The link as a frameless read-only line: a long one scrolls instead of
  // widening the window, and it can be copied.
  errorText_ = new QLineEdit(this);
  errorText_->setObjectName(QStringLiteral("ErrorText"));
  errorText_->setAccessibleName(QStringLiteral("Download link"));
  errorText_->setReadOnly(true);
  errorText_->setFrame(false);
  // Tab passes the link by, while a click still focuses it for copying.
  errorText_->setFocusPolicy(Qt::ClickFocus);
  QPalette flat = errorText_->palette();
  // The field's background takes the window's colour, so without its frame it looks like plain
  // text.
  flat.setColor(QPalette::Base, flat.color(QPalette::Window));
  errorText_->setPalette(flat);
  QFont small = errorText_->font();
  // Scales by 10/13: a 13 point font becomes 10 point.
  small.setPointSizeF(small.pointSizeF() * 10.0 / 13.0);
  errorText_->setFont(small);

  auto* cancelVers = new QPushButton(QStringLiteral("C&lose"), this);
  cancelVers->setObjectName(QStringLiteral("CancelVers"));
  // Dialog buttons are auto-default unless told otherwise; with that on, focusing Close would take
  // the default role from the download button.
  cancelVers->setAutoDefault(false);
  downloadVers_ = new QPushButton(QStringLiteral("&Go to Download Page"), this);
  downloadVers_->setObjectName(QStringLiteral("DownloadVers"));
  downloadVers_->setDefault(true);

  auto* versionRow = new QHBoxLayout;
  versionRow->addWidget(versionCaption);
  versionRow->addWidget(versionText_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancelVers);
  buttons->addWidget(downloadVers_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 13, 20, 20);
  layout->addWidget(intro);
  layout->addSpacing(6);
  layout->addLayout(versionRow);
  layout->addSpacing(6);
  layout->addWidget(changesCaption);
  layout->addWidget(changeField_, 1);
  layout->addWidget(errorText_);
  layout->addSpacing(6);
  layout->addLayout(buttons);

  connect(cancelVers, &QPushButton::clicked, this, &QDialog::close);
  connect(downloadVers_, &QPushButton::clicked, this, &VersionWindow::DownloadVers_Action);

  keyboardWalk(this);
  // Each dimension grows on its own: a minimum hint of 400 by 430 gives 400 by 450. This comes
  // last because the hint depends on the finished layout.
  setFixedSize(QSize(375, 450).expandedTo(minimumSizeHint()));
}

void VersionWindow::fill(const update::VersionWindowText& text) {
  versionText_->setText(qs(text.version));
  errorText_->setText(qs(text.linkLine));
  // setText leaves the cursor at the end, which would scroll a long link so that its beginning is
  // out of sight.
  errorText_->setCursorPosition(0);
  // Whole, where the line is too narrow for it.
  errorText_->setToolTip(qs(text.linkLine));
  changeField_->setPlainText(qs(text.changes));
  // The button opens text.link; text.linkLine is for display, so the two may differ.
  newLink_ = text.link;
  const bool link = !newLink_.empty();
  downloadVers_->setEnabled(link);
  downloadVers_->setToolTip(
      link ? QString() : QStringLiteral("Currently disabled because no download link is available."));
}

void VersionWindow::DownloadVers_Action() {
  // The button is enabled until fill() has run, so a press without a link has to end here.
  if (newLink_.empty()) return;
  bool extraCancel = false;
  if (!ConfirmModule::Confirm(
          dialogs_, extraCancel,
          "Trimora will now quit because it's going to be replaced by a newer version.", "", "",
          "", static_cast<int>(DialogIcon::Note))) {
    close();
    return;
  }
  // Hidden, not closed: a close would delete the window, and the failure path below still needs it
  // and newLink_.
  hide();
  if (desktop_.openUrl(newLink_)) {
    // An empty std::function throws when called, hence the test.
    if (quit_) quit_();
    return;
  }
  // The browser never got the page: stay, and give the address to copy.
  show();
  raise();
  MessageModule::Message(dialogs_, "Your web browser could not be asked to open the download page.",
                         "Open this address in your web browser to get the new version:\n" +
                             newLink_,
                         "", static_cast<int>(DialogIcon::Caution));
}

}  // namespace trimora::ui
