/*
 * Builds a small fixed-size window with two views in one place, a plain one and a legal one, and
 * switches between them by hiding one and showing the other. Which one shows is kept nowhere else:
 * legalViewShown reads it from the legal frame. Clicks and keys on a link run its callback, which
 * builds an address and passes it to handOver; that closes the window before it asks the desktop
 * to open the address.
 */
#include "ui/guidance/AboutTMR.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

#include "app/AppState.h"
#include "app/Dialogs.h"
#include "app/MailLink.h"
#include "platform/Desktop.h"
#include "platform/System.h"
#include "ui/app/Fonts.h"
#include "ui/app/Pictures.h"
#include "ui/app/ScrollToFit.h"
#include "ui/guidance/GuidanceTexts.h"
#include "ui/app/Keyboard.h"

namespace trimora::ui {

namespace {

QString qs(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// `points` goes to changeFontSize; 0 leaves the inherited font as it is.
QLabel* label(const char* name, const QString& text, QWidget* parent, double points = 0) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  if (points != 0) changeFontSize(l, points);
  return l;
}

QFrame* separator(const char* name, QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setObjectName(QString::fromLatin1(name));
  f->setFrameShape(QFrame::HLine);
  f->setFrameShadow(QFrame::Sunken);
  return f;
}

// A text that acts as a link: a press on it and the release, wherever the
// pointer then is, or Space or Return while it has the focus.
class LinkLabel : public QLabel {
 public:
  // A QLabel takes no keyboard focus by default; StrongFocus lets both Tab and a click reach the
  // link, which keyPressEvent depends on.
  LinkLabel(const char* name, const QString& text, QWidget* parent) : QLabel(text, parent) {
    setObjectName(QString::fromLatin1(name));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setTextColour(this, QColor(0x00, 0x08, 0xFF));
  }
  // May be empty: both callers test it first, so a link without a callback does nothing.
  std::function<void()> activated;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) pressed_ = true;
    // Accepting the press makes this label the receiver of the matching release. Ignored, the
    // event would pass on to the parent widget.
    e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Only a left release that follows a left press here counts. Qt sends the release to the
    // widget that took the press, even when the pointer has left it.
    if (pressed_ && e->button() == Qt::LeftButton) {
      // Reset before the callback, since the callback may close the window or open a message.
      pressed_ = false;
      if (activated) activated();
    }
    e->accept();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      if (activated) activated();
      // The key stops here. Passed on, Return would reach the dialog and press its default button,
      // Close, instead of opening the link.
      return;
    }
    QLabel::keyPressEvent(e);
  }

 private:
  bool pressed_ = false;
};

}  // namespace

AboutTMR::AboutTMR(const AppState& state, Dialogs& dialogs, platform::Desktop& desktop,
                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      state_(state),
      dialogs_(dialogs),
      desktop_(desktop) {
  setObjectName(QStringLiteral("AboutTMR"));
  setWindowTitle(QStringLiteral("About Trimora"));
  // Closing destroys the object, so it must be made with new, and whoever keeps a pointer to it
  // needs one that notices the deletion, such as QPointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  auto* icon = label("iconCanvas", QString(), this);
  icon->setPixmap(TMRicon());
  icon->setFixedSize(72, 72);
  icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // The plain view: from the title down to the fourth line.
  plainView_ = new QWidget(this);
  plainView_->setObjectName(QStringLiteral("plainView"));
  auto* title = label("AppTitle", QStringLiteral("Trimora"), plainView_, 2);
  {
    // Copies the font after label() has changed its size, so bold is added to that size rather
    // than replacing it.
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
  }
  auto* version = label("VersionType",
                        qs("Version " + state_.thisVersionNumber) +
                            QStringLiteral("\nfor Linux, built with Qt " QT_VERSION_STR),
                        plainView_, -1);
  // An empty answer from the system falls back to plain "Linux", so the "Running on:" line is
  // never left without a name.
  const std::string system = platform::systemVersion();
  auto* platformLines = label("OtherVersions",
                              QStringLiteral("\nRunning on:\n  ") +
                                  (system.empty() ? QStringLiteral("Linux") : qs(system)),
                              plainView_, -1);
  auto* copyright = label("StaticText2",
                          QStringLiteral("Copyright (c) 2026 Velmark Software\n"
                                         "Free software under the MIT License\n"
                                         "See Legal Stuff for the libraries it uses"),
                          plainView_, -1);
  for (QLabel* l : {title, version, platformLines, copyright}) l->setAlignment(Qt::AlignCenter);

  auto* contact = label("StaticText6", QStringLiteral("Contact:"), plainView_);
  auto* mail = new LinkLabel("MailField", QString::fromLatin1(kContactAddress), plainView_);
  mail->setAccessibleName(QStringLiteral("Write to ") + QString::fromLatin1(kContactAddress));
  mail->activated = [this] { MailField_MouseUp(); };
  contact->setBuddy(mail);
  auto* website = label("StaticText7", QStringLiteral("Website:"), plainView_);
  // The scheme is cut from the visible text only; URLField_MouseUp uses the full constant.
  auto* url = new LinkLabel("URLField", QString::fromLatin1(kWebsite).remove(QStringLiteral("https://")),
                            plainView_);
  url->setAccessibleName(QStringLiteral("Open ") + QString::fromLatin1(kWebsite));
  url->activated = [this] { URLField_MouseUp(); };
  website->setBuddy(url);

  auto* links = new QGridLayout;
  links->setContentsMargins(1, 0, 0, 0);
  links->setHorizontalSpacing(20);
  links->addWidget(contact, 0, 0);
  links->addWidget(mail, 0, 1);
  links->addWidget(website, 1, 0);
  links->addWidget(url, 1, 1);
  links->setColumnStretch(1, 1);

  auto* plain = new QVBoxLayout(plainView_);
  plain->setContentsMargins(19, 0, 19, 0);
  plain->addWidget(title);
  plain->addSpacing(8);
  plain->addWidget(version);
  plain->addWidget(platformLines);
  plain->addSpacing(6);
  plain->addWidget(separator("Separator1", plainView_));
  plain->addWidget(copyright);
  plain->addWidget(separator("Separator2", plainView_));
  // The stretch takes up spare height and so keeps the links at the bottom of the view.
  plain->addStretch(1);
  plain->addWidget(separator("Separator3", plainView_));
  plain->addLayout(links);
  plain->addWidget(separator("Separator4", plainView_));

  // The legal view, over the same place.
  infoRect_ = new QFrame(this);
  infoRect_->setObjectName(QStringLiteral("InfoRect"));
  // A child widget does not paint its Window colour by itself; without this the palette set below
  // would not show on the frame.
  infoRect_->setAutoFillBackground(true);
  {
    // The design's near-white panel; a dark palette keeps its own colours.
    QPalette p = infoRect_->palette();
    if (!isDark(p.color(QPalette::Window))) {
      p.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
      // Base is the ground of the text field inside, which inherits this palette, so the text and
      // the frame around it share one colour.
      p.setColor(QPalette::Base, QColor(0xF5, 0xF5, 0xF5));
      infoRect_->setPalette(p);
    }
  }
  auto* legal = new QPlainTextEdit(infoRect_);
  legal->setObjectName(QStringLiteral("MoreInfo"));
  legal->setAccessibleName(QStringLiteral("Legal notice"));
  legal->setPlainText(guidanceText(QStringLiteral("legal.txt")));
  legal->setReadOnly(true);
  legal->setFrameShape(QFrame::NoFrame);
  legal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* legalLayout = new QVBoxLayout(infoRect_);
  legalLayout->setContentsMargins(12, 8, 6, 8);
  legalLayout->addWidget(legal);
  // Hidden explicitly, so the window starts in the plain view and legalViewShown is false even
  // before the window is shown.
  infoRect_->hide();

  moreButton_ = new QPushButton(QStringLiteral("Le&gal Stuff"), this);
  moreButton_->setObjectName(QStringLiteral("MoreButton"));
  // An auto-default button becomes the dialog's default while it has the focus. Switched off,
  // Return keeps meaning Close.
  moreButton_->setAutoDefault(false);
  auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
  closeButton->setObjectName(QStringLiteral("CloseButton1"));
  closeButton->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(20, 0, 20, 0);
  buttons->addWidget(moreButton_);
  buttons->addStretch(1);
  buttons->addWidget(closeButton);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 12, 0, 18);
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  layout->addSpacing(6);
  // On a screen shorter than the window, the texts scroll rather than lie
  // over one another.
  plainArea_ = scrolled(plainView_);
  layout->addWidget(plainArea_, 1);
  // Both views have stretch 1, but a layout gives hidden widgets no room, so the one shown gets
  // all of the middle.
  layout->addWidget(infoRect_, 1);
  layout->addSpacing(12);
  layout->addLayout(buttons);

  connect(moreButton_, &QPushButton::clicked, this, &AboutTMR::MoreButton_Action);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

  keyboardWalk(this);
  // At least 317 by 475, larger in either direction if the contents ask for more: a hint of 340 by
  // 450 gives 340 by 475. The legal frame is hidden by now and does not count in the hint.
  setFixedSize(QSize(317, 475).expandedTo(sizeHint()));
}

// isHidden tells whether the frame itself was hidden. isVisible would also be false whenever the
// whole window is not on screen.
bool AboutTMR::legalViewShown() const { return !infoRect_->isHidden(); }

// One button serves both ways; its caption names the view it leads to. The old view is hidden
// before the new one appears, so the two never compete for height in the fixed window.
void AboutTMR::MoreButton_Action() {
  if (legalViewShown()) {
    showPlainView();
    return;
  }
  plainArea_->hide();
  infoRect_->show();
  moreButton_->setText(QStringLiteral("&Go Back"));
}

void AboutTMR::showPlainView() {
  infoRect_->hide();
  plainArea_->show();
  moreButton_->setText(QStringLiteral("Le&gal Stuff"));
}

void AboutTMR::changeEvent(QEvent* event) {
  // ActivationChange arrives when the window loses activation as well as when it gains it;
  // isActiveWindow lets only the gain through. So the legal text stays readable while another
  // window is in front.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && legalViewShown())
    showPlainView();
  QDialog::changeEvent(event);
}

// Public, so it can be called without a click; the check keeps it idle while the legal view covers
// the links. The subject is put together from the program version, the system version and the user
// name.
void AboutTMR::MailField_MouseUp() {
  if (legalViewShown()) return;
  const std::string subject = mailSubject("Info TMR", state_.thisVersionNumber,
                                          platform::systemVersion(), state_.theUserName);
  handOver(mailLink(kInfoAddress, subject), std::string("a message to ") + kInfoAddress);
}

void AboutTMR::URLField_MouseUp() {
  if (legalViewShown()) return;
  handOver(std::string(kWebsite) + "/", kWebsite);
}

// Closes the window once the desktop has the address; says so when it
// could not take it.
void AboutTMR::handOver(const std::string& url, const std::string& what) {
  // With WA_DeleteOnClose, close() only schedules the deletion for the event loop. The members are
  // therefore still valid in the lines below, but no code after this call should count on the
  // window lasting.
  close();
  if (!desktop_.openUrl(url))
    MessageModule::Message(dialogs_, "The desktop could not open " + what + ".", url, "",
                           static_cast<int>(DialogIcon::Caution));
}

}  // namespace trimora::ui
