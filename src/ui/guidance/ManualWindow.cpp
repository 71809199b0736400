/*
 * Shows the manual beside a column that holds the contents, the search box and Close. A click on a
 * chapter and a text search both end the same way: the target is selected through the text cursor,
 * and scrollToTop brings its line to the top. Repeated searches are linked by foundAtChar_, the
 * 1-based place where the next one begins, with 0 for the beginning. The event filter on the text
 * repeats the search from the keyboard, so the handlers hand the focus to the text when they are
 * done. The position goes into AppState when the window is hidden, and the next window's
 * constructor reads it there.
 */
#include "ui/guidance/ManualWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "app/Dialogs.h"
#include "ui/app/Actions.h"
#include "ui/app/Fonts.h"
#include "ui/guidance/GuidanceTexts.h"

namespace trimora::ui {

// The order is that of the rows on screen, and the click handler uses the row number as the index
// here. A heading must equal the whole text of its chapter heading apart from letter case; the
// caption is free, so "The Three Functions" can lead to "SUMMARY OF FUNCTIONS".
const std::array<ManualWindow::ContentsRow, 13> ManualWindow::kContents = {{
    {"The Three Functions", "SUMMARY OF FUNCTIONS"},
    {"Smart Handling", "Smart Handling"},
    {"About Optimizing", "About Optimizing"},
    {"Optimizing Images", "Optimizing Images"},
    {"Web Folder Menu", "Web Folder Drop Down Menu"},
    {"The Log", "The Log"},
    {"Configure Menu", "The Configure menu"},
    {"Manage Menu", "The Manage menu"},
    {"Select Button", "The Select button"},
    {"Same Again button", "The Same Again button"},
    {"View Buttons", "The View Code or Edit Code button"},
    {"Preferences", "Preferences"},
    {"Drag and Drop", "Dropping Files or Folders"},
}};

ManualWindow::ManualWindow(AppState& state, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      state_(state),
      dialogs_(dialogs) {
  setObjectName(QStringLiteral("ManualWindow"));
  setWindowTitle(QStringLiteral(" Manual"));
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  manual_ = new QTextEdit(this);
  manual_->setObjectName(QStringLiteral("Manual"));
  manual_->setAccessibleName(QStringLiteral("Manual"));
  manual_->setDocument(manualDocument().release());
  // setDocument does not take ownership, so the released document gets the field as its parent and
  // is deleted with it.
  manual_->document()->setParent(manual_);
  manual_->setReadOnly(true);
  // Comes after setReadOnly, which sets the interaction flags itself and would leave only
  // selection by mouse.
  manual_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  manual_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  manual_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  manual_->setContextMenuPolicy(Qt::NoContextMenu);
  manual_->viewport()->setCursor(Qt::ArrowCursor);
  // Lets eventFilter see key presses before the text field handles them.
  manual_->installEventFilter(this);

  contents_ = new QListWidget(this);
  contents_->setObjectName(QStringLiteral("StaticText1"));
  contents_->setAccessibleName(QStringLiteral("Contents"));
  contents_->setFrameShape(QFrame::NoFrame);
  contents_->setSelectionMode(QAbstractItemView::NoSelection);
  contents_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  contents_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  contents_->viewport()->setCursor(Qt::PointingHandCursor);
  changeFontSize(contents_, -1);
  QPalette flat = contents_->palette();
  // The list takes the window's own background, so that it looks like part of the window and not
  // like a field.
  flat.setColor(QPalette::Base, flat.color(QPalette::Window));
  contents_->setPalette(flat);
  QFont link = contents_->font();
  link.setUnderline(true);
  for (const ContentsRow& row : kContents) {
    auto* item = new QListWidgetItem(QString::fromUtf8(row.caption), contents_);
    item->setForeground(readableText(QColor(0x00, 0x00, 0xFF), flat.color(QPalette::Base)));
    item->setFont(link);
  }
  // With the scroll bars off, a row that does not fit could not be reached, so the height covers
  // them all: rows 16 pixels high give 16 * 13 + 4 = 212. The items must already be there with
  // their font, because the hints are measured from them.
  contents_->setFixedHeight(contents_->sizeHintForRow(0) * static_cast<int>(kContents.size()) + 4);
  contents_->setFixedWidth(contents_->sizeHintForColumn(0) + 8);

  findString_ = new QLineEdit(this);
  findString_->setObjectName(QStringLiteral("FindString"));
  findString_->setAccessibleName(QStringLiteral("Find in the manual"));
  findString_->setMaxLength(100);
  changeFontSize(findString_, -1);

  findInManual_ = new QPushButton(QStringLiteral("F&ind"), this);
  findInManual_->setObjectName(QStringLiteral("FindInManual"));
  findInManual_->setEnabled(false);
  // QLineEdit passes Return on to the dialog, which clicks its default button. An auto-default
  // button could take that role, and Return in the search box would then do more than search once.
  findInManual_->setAutoDefault(false);

  findMoreMsg_ = new QLabel(QStringLiteral("Press F to find more"), this);
  findMoreMsg_->setObjectName(QStringLiteral("FindMoreMsg"));
  findMoreMsg_->setAlignment(Qt::AlignCenter);
  changeFontSize(findMoreMsg_, -1);
  findMoreMsg_->hide();

  auto* closeManual = new QPushButton(QStringLiteral("Close"), this);
  closeManual->setObjectName(QStringLiteral("CloseManual"));
  closeManual->setAutoDefault(false);

  // The contents, search and Close in a column as wide as the contents.
  const int sideWidth = contents_->width();
  findString_->setFixedWidth(sideWidth);
  auto* side = new QVBoxLayout;
  side->addWidget(contents_);
  side->addSpacing(6);
  side->addWidget(findString_);
  side->addWidget(findInManual_, 0, Qt::AlignHCenter);
  side->addWidget(findMoreMsg_);
  side->addStretch(1);
  side->addWidget(closeManual, 0, Qt::AlignHCenter);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 20, 19, 17);
  layout->addLayout(side);
  layout->addWidget(manual_, 1);

  // Find's result is not used: a heading that is not in the text leaves selection and scroll
  // position as they were. The focus moves to the text so that F works at once.
  connect(contents_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    Find(QString::fromUtf8(kContents[static_cast<std::size_t>(contents_->row(item))].heading));
    manual_->setFocus();
  });
  // A row activated from the keyboard takes the same path as a click.
  connect(contents_, &QListWidget::itemActivated, contents_, &QListWidget::itemClicked);
  connect(findString_, &QLineEdit::textChanged, this,
          [this](const QString& text) { findInManual_->setEnabled(!text.isEmpty()); });
  // Return gets here with an empty box too, as only the button is disabled then; the handler
  // checks for that itself.
  connect(findString_, &QLineEdit::returnPressed, this, &ManualWindow::FindInManual_Action);
  connect(findInManual_, &QPushButton::clicked, this, &ManualWindow::FindInManual_Action);
  connect(closeManual, &QPushButton::clicked, this, &QDialog::close);

  // Takes the larger value in each direction: a layout that needs 520 x 360 gives 520 x 380.
  setMinimumSize(QSize(495, 380).expandedTo(minimumSizeHint()));
  resize(minimumSize());
  if (state_.ManualLeft != 0 && state_.ManualTop != 0) move(state_.ManualLeft, state_.ManualTop);
}

// Compares whole blocks at the chapter level only, so a mention of the heading in running text or
// in a lower heading is passed over. The first match wins. foundAtChar_ stays as it is, so a later
// F goes on from the last search hit and not from this chapter.
bool ManualWindow::Find(const QString& heading) {
  QTextDocument* doc = manual_->document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    if (b.blockFormat().headingLevel() != kChapterHeadingLevel ||
        b.text().compare(heading, Qt::CaseInsensitive) != 0)
      continue;
    QTextCursor c(b);
    // EndOfBlock stops before the paragraph break, so just the heading's text is selected.
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    manual_->setTextCursor(c);
    scrollToTop(b.position());
    return true;
  }
  return false;
}

// start is 1-based and QTextDocument counts from 0, hence the start - 1. A hit at 0-based position
// 10 stores 12, and the next search begins at 11, one character into that hit, so overlapping hits
// are found too: "aa" in "aaa" is hit at 0 and then at 1. The search ignores letter case and does
// not match across paragraphs.
void ManualWindow::FindTheString(const QString& s, int start) {
  const QTextCursor hit = manual_->document()->find(s, start > 0 ? start - 1 : 0);
  if (!hit.isNull()) {
    manual_->setTextCursor(hit);
    scrollToTop(hit.selectionStart());
    foundAtChar_ = hit.selectionStart() + 2;  // one character after the hit, 1-based
    return;
  }
  const std::string quoted = "\"" + s.toStdString() + "\"";
  MessageModule::Message(dialogs_,
                         start == 0 ? quoted + " not found."
                                    : "No more occurrences of " + quoted + " were found.",
                         "", "", static_cast<int>(DialogIcon::Note));
  // Only a miss sets this back to 0. Clearing the box also disables the Find button through
  // textChanged.
  foundAtChar_ = 0;
  findString_->clear();
  QTextCursor c = manual_->textCursor();
  c.clearSelection();
  manual_->setTextCursor(c);
  findMoreMsg_->hide();
}

void ManualWindow::FindInManual_Action() {
  if (findString_->text().isEmpty()) {
    findMoreMsg_->hide();
    return;
  }
  // Shown before the search, because FindTheString hides it again on a miss.
  findMoreMsg_->show();
  FindTheString(findString_->text(), foundAtChar_);
  manual_->setFocus();
}

// The line that holds position becomes the first line the field shows.
void ManualWindow::scrollToTop(int position) {
  QTextDocument* doc = manual_->document();
  doc->documentLayout();  // lays the text out when it has not been yet
  const QTextBlock block = doc->findBlock(position);
  const QTextLayout* layout = block.layout();
  if (!layout) return;
  // The layout's position is in document coordinates and the line's y is relative to the layout: a
  // block at 1200 with the line at 32 gives 1232. The scroll bar limits the value to its range, so
  // a line near the end of the manual stays below the top.
  qreal y = layout->position().y();
  const QTextLine line = layout->lineForTextPosition(position - block.position());
  if (line.isValid()) y += line.y();
  manual_->verticalScrollBar()->setValue(static_cast<int>(y));
}

// F counts with Shift as well, but not with Ctrl, Alt or Meta. A search key is consumed even when
// the box is empty; other keys go on to the text field as usual.
bool ManualWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == manual_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool plainF = key->key() == Qt::Key_F &&
                        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Looked up once, at the first key press, and kept for later windows.
    static const QList<QKeySequence> findNext = menuItemKeys("EditFindNext");
    if (plainF || findNext.contains(QKeySequence(key->keyCombination()))) {
      if (!findString_->text().isEmpty()) FindTheString(findString_->text(), foundAtChar_);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ManualWindow::changeEvent(QEvent* event) {
  // The same event type reports losing activation, which isActiveWindow() filters out.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) findString_->setFocus();
  QDialog::changeEvent(event);
}

// Closing by Close, the close box or Escape hides the window first.
void ManualWindow::hideEvent(QHideEvent* event) {
  // A spontaneous hide comes from the window system, as when the window is minimized, and must not
  // overwrite the kept place. x() and y() include the frame, as move() expects.
  if (!event->spontaneous()) {
    state_.ManualLeft = x();
    state_.ManualTop = y();
  }
  QDialog::hideEvent(event);
}

}  // namespace trimora::ui
