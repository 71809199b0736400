/*
 * Turns a DialogRequest into an application-modal message box and translates the pressed button
 * back into a DialogButton. show() hands the work to the UI thread, with None as the fallback
 * answer, and showNow() builds the box, runs it and reads the result. Between calls, asker_ holds
 * the last box's owner for a moment, so that a box following directly from an answer opens over
 * the same window.
 */
#include "ui/app/QtDialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>

#include "ui/app/DialogOwner.h"
#include "ui/app/UiThread.h"

namespace trimora::ui {

namespace {
QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QMessageBox::Icon iconFor(int code) {
  switch (code) {
    case 1: return QMessageBox::Warning;
    case 2: return QMessageBox::Critical;
    default: return QMessageBox::Information;
  }
}
}  // namespace

DialogButton QtDialogs::show(const DialogRequest& request) {
  return onUiThread<DialogButton>([&] { return showNow(request); }, DialogButton::None);
}

DialogButton QtDialogs::showNow(const DialogRequest& request) {
  // asker_ turns null by itself if its window is destroyed; a hidden window is passed over too,
  // and dialogOwner() chooses instead.
  QWidget* owner = asker_ && asker_->isVisible() ? asker_.data() : dialogOwner(parent_);
  QMessageBox box(owner);
  box.setWindowTitle(QStringLiteral("Trimora"));  // what the window list shows
  box.setIcon(iconFor(request.icon));
  box.setText(qs(request.message));
  if (!request.explanation.empty()) box.setInformativeText(qs(request.explanation));
  // Messages name files and folders: shown as they are, never as markup
  // (a folder may be called "<b>site").
  box.setTextFormat(Qt::PlainText);
  // The explanation has a label of its own, made by setInformativeText(), so this loop must come
  // after that call.
  for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);

  QPushButton* action = box.addButton(
      request.actionCaption.empty() ? QStringLiteral("OK") : qs(request.actionCaption),
      QMessageBox::AcceptRole);
  QPushButton* cancel = nullptr;
  QPushButton* third = nullptr;
  if (request.showCancel)
    cancel = box.addButton(
        request.cancelCaption.empty() ? QStringLiteral("Cancel") : qs(request.cancelCaption),
        QMessageBox::RejectRole);
  if (request.showThird)
    third = box.addButton(
        request.thirdCaption.empty() ? QStringLiteral("Don't Save") : qs(request.thirdCaption),
        QMessageBox::DestructiveRole);
  QCheckBox* check = nullptr;
  if (!request.checkBoxCaption.empty()) {
    check = new QCheckBox(qs(request.checkBoxCaption), &box);
    box.setCheckBox(check);
  }
  // Return presses the default button.
  QPushButton* byReturn = action;
  // A button that was not asked for is still null here, so a request naming it falls back to the
  // action button; the same holds for Escape below.
  if (request.returnButton == DialogButton::Cancel && cancel) byReturn = cancel;
  if (request.returnButton == DialogButton::Third && third) byReturn = third;
  box.setDefaultButton(byReturn);
  // Escape and the close box give the choice that changes nothing.
  QAbstractButton* escape = action;
  if (request.escapeButton == DialogButton::Cancel && cancel) escape = cancel;
  if (request.escapeButton == DialogButton::Third && third) escape = third;
  box.setEscapeButton(escape);

  box.exec();
  asker_ = owner;
  // The zero timer fires only when the event loop runs again, so code going straight on from the
  // answer still finds asker_. With forgetting_ as context, the call is dropped if this object is
  // destroyed first.
  QTimer::singleShot(0, &forgetting_, [this] { asker_ = nullptr; });
  // Reported whichever button closed the box, so the caller gets the tick even after a cancel.
  if (check && request.checked) *request.checked = check->isChecked();
  QAbstractButton* pressed = box.clickedButton();
  if (pressed == action) return DialogButton::Action;
  if (cancel && pressed == cancel) return DialogButton::Cancel;
  if (third && pressed == third) return DialogButton::Third;
  return DialogButton::None;
}

}  // namespace trimora::ui
