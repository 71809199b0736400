/*
 * Decides how cells of the log list are laid out and when a tooltip has to stand in for text that
 * is cut. Measuring and painting share summaryText, textWidth and fontOf, so the row height
 * computed for a summary row fits the text that initStyleOption later hands to the style. Column 0
 * decides whether such a row takes several lines, and the other columns follow it. A change to the
 * margin, font or break rule belongs in those shared methods, or heights and drawing drift apart.
 */
#include "ui/main/LogListDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

#include <climits>

#include "ui/main/LogListModel.h"

namespace trimora::ui {

namespace {

// The height is as good as unlimited, so only the width forces breaks. A width below 1, as a very
// narrow column gives, is raised to 1.
int wrappedHeight(const QString& text, const QFontMetrics& fm, int width) {
  return fm.boundingRect(QRect(0, 0, std::max(width, 1), INT_MAX / 4), Qt::TextWordWrap, text).height();
}
}  // namespace

LogListDelegate::LogListDelegate(QTableView& list, const LogListModel& model)
    : QStyledItemDelegate(&list), list_(list), model_(model) {}

QString LogListDelegate::summaryText(const QString& text, const QFontMetrics& fm, int width, bool* lines) {
  const bool oneLine = fm.horizontalAdvance(text) <= width;
  if (lines) *lines = !oneLine;
  if (oneLine) return text;
  static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
  // Trimming first keeps leading blanks from being taken for the gap. Only the first run of two or
  // more blanks is replaced: "A  B  C" breaks after A and keeps the blanks before C. Text without
  // such a gap is left to word wrapping.
  QString broken = text.trimmed();
  if (const QRegularExpressionMatch m = gap.match(broken); m.hasMatch())
    // The line separator, not "\n": the view draws a "\n" as nothing.
    broken.replace(m.capturedStart(), m.capturedLength(), QChar(QChar::LineSeparator));
  return broken;
}

int LogListDelegate::textWidth(int cellWidth) const {
  const QStyle* style = list_.style();
  // Qt's common style insets item text by this margin plus one pixel on both sides. With a metric
  // of 2, a cell 200 wide leaves 200 - 2 * 3 = 194 for text.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list_) + 1;
  return cellWidth - 2 * margin;
}

QFont LogListDelegate::fontOf(const QModelIndex& index) const {
  QFont font = list_.font();
  // The model's font says no more than bold. Resolving it against the list's font fills in the
  // family and size, without which bold text would be measured in the default font.
  if (const QVariant bold = index.data(Qt::FontRole); bold.isValid()) font = qvariant_cast<QFont>(bold).resolve(font);
  return font;
}

int LogListDelegate::summaryRowHeight(std::size_t row, int columnWidth) const {
  const QModelIndex cell = model_.index(static_cast<int>(row), 0);
  const QFontMetrics fm(fontOf(cell));
  const int width = textWidth(columnWidth);
  const QString text = summaryText(cell.data().toString(), fm, width);
  // At least one line high, even for empty text. Two lines of 16 pixels give 32 + 4 = 36.
  return std::max(fm.height(), wrappedHeight(text, fm, width)) + kRowPadding;
}

void LogListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const auto row = static_cast<std::size_t>(index.row());
  if (!model_.isSummaryRow(row)) return;
  bool lines = false;
  const QModelIndex first = index.siblingAtColumn(0);
  const QFontMetrics fm(fontOf(first));
  // Measured on column 0 whichever cell is being drawn, so the whole row agrees on whether it has
  // several lines.
  const QString text = summaryText(first.data().toString(), fm, textWidth(list_.columnWidth(0)), &lines);
  if (!lines) return;
  if (index.column() == 0) {
    option->text = text;
    // The list has word wrap off, so the cell has to ask for it here.
    option->features |= QStyleOptionViewItem::WrapText;
  } else {
    // The figures beside "Total Bytes Saved & Percentage Saved:".
    option->displayAlignment = (option->displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignBottom;
  }
}

bool LogListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !index.isValid())
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  QStyleOptionViewItem shown = option;
  // The option passed in has no text yet, so it is filled as for painting and the test sees what
  // the cell really shows.
  initStyleOption(&shown, index);
  const QFontMetrics fm(shown.font);
  const int width = textWidth(shown.rect.width());
  // Wrapped text can be cut in two ways: too many lines for the row, or a single word wider than
  // the cell, which wrapping can't break.
  const bool cut = (shown.features & QStyleOptionViewItem::WrapText)
                       ? wrappedHeight(shown.text, fm, width) + kRowPadding > shown.rect.height() ||
                             fm.boundingRect(QRect(0, 0, width, INT_MAX / 4), Qt::TextWordWrap, shown.text).width() > width
                       : fm.horizontalAdvance(shown.text) > width;
  // Taken from the model, since the shown text may have a line separator in place of its gap.
  const QString whole = index.data(Qt::DisplayRole).toString();
  if (!cut || whole.trimmed().isEmpty()) {
    // Removes a tooltip still standing from a neighbouring cell.
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  // As written: a file named "<b>x" is no markup.
  QToolTip::showText(event->globalPos(),
                     QStringLiteral("<p style='white-space:pre'>") + whole.toHtmlEscaped() + QStringLiteral("</p>"),
                     view, shown.rect);
  return true;
}

}  // namespace trimora::ui
