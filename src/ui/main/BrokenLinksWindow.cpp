/*
 * Builds a small notice that does not block, and reports changes of its check box through the
 * callback given to it. QDialog's own closeEvent goes through reject(), which is empty here to
 * disarm Escape, so the class's closeEvent has to accept the event itself or the window could not
 * be closed that way.
 */
#include "ui/main/BrokenLinksWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/app/Fonts.h"
#include "ui/app/Pictures.h"
#include "ui/app/Keyboard.h"

namespace trimora::ui {

BrokenLinksWindow::BrokenLinksWindow(std::function<void(bool)> dontShowChanged, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("BrokenLinksWindow");
  setWindowTitle("Trimora");
  // Closing deletes the object, so a pointer kept by an owner must be able to notice that, as a
  // QPointer does.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  auto* icon = new QLabel(this);
  icon->setObjectName("iconCanvas2");
  icon->setFixedSize(72, 72);
  icon->setPixmap(TMRicon().scaled(72, 72, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* text = new QLabel(
      "If external links are reported as broken while they are not, this could be caused by a "
      "bad connection with the server. Try again later.",
      this);
  text->setObjectName("StaticText1");
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  changeFontSize(text, 1);

  DontShowBrokenLinks = new QCheckBox("&Don't show this message again.", this);
  DontShowBrokenLinks->setObjectName("DontShowBrokenLinks");
  OKBrokenLinks = new QPushButton("OK", this);
  OKBrokenLinks->setObjectName("OKBrokenLinks");
  OKBrokenLinks->setDefault(true);
  OKBrokenLinks->setAutoDefault(true);
  OKBrokenLinks->setMinimumWidth(70);

  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addSpacing(8);
  top->addWidget(text, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(DontShowBrokenLinks);
  bottom->addStretch(1);
  bottom->addWidget(OKBrokenLinks);
  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(25, 17, 24, 17);
  all->addLayout(top, 1);
  all->addLayout(bottom);

  // The toggled signal also follows setChecked, so setting the box from code would be stored like
  // a click if it changes the box.
  connect(DontShowBrokenLinks, &QCheckBox::toggled, this,
          [changed = std::move(dontShowChanged)](bool on) {
            // Calling an empty std::function throws, so a notice made without a callback skips the
            // call.
            if (changed) changed(on);
          });
  connect(OKBrokenLinks, &QPushButton::clicked, this, &QDialog::accept);
  connect(this, &QDialog::accepted, this, &QWidget::close);

  resize(kDesignWidth, kDesignHeight);
  keyboardWalk(this);
  // The design size is a lower bound: with a minimum hint of 430 by 170, the window becomes 475 by
  // 170 and its text is not cut off.
  setFixedSize(size().expandedTo(minimumSizeHint()));
}

}  // namespace trimora::ui
