#include "ui/editor/CodeEditField.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

namespace trimora::ui {

namespace {

constexpr int kJoinProperty = QTextFormat::UserProperty + 1;
// On a stand-in's character format: the character it stands for.
constexpr int kStandsForProperty = QTextFormat::UserProperty + 2;
// About this many characters go into the field per turn of the event loop.
constexpr int kBatchCharacters = 128 * 1024;

// Works on a copy of the given format, so its other properties survive and only the join mark
// changes.
QTextBlockFormat formatFor(QTextBlockFormat format, bool join) {
  if (join) format.setProperty(kJoinProperty, true);
  else format.clearProperty(kJoinProperty);
  return format;
}

// Where a line longer than the longest block is cut: after the last blank
// or ">" in the second half of the block, else at its end, never inside a
// surrogate pair.
int cutAt(const QString& line, int from) {
  // The line must have more than kLongestBlock characters left after from, which setPageText's
  // loop ensures. With from 0, i runs from 2000 down to 1001: a ">" at index 1500 gives the cut
  // 1501, so it stays at the end of its block. With no such character the cut is 2000, or 1999 if
  // index 1999 holds a high surrogate.
  const int end = from + CodeEditField::kLongestBlock;
  for (int i = end; i > from + CodeEditField::kLongestBlock / 2; --i) {
    const QChar c = line.at(i - 1);
    if (c == u' ' || c == u'>' || c == u'\t') return i;
  }
  return line.at(end - 1).isHighSurrogate() ? end - 1 : end;
}

// The line ends of pasted text become LF.
QString asLines(QString text) {
  // CRLF goes first; the other order would make two line ends of each pair.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

// A character the document would take for a block break or a frame, held
// as a stand-in: the line separator for the paragraph separator (it shows
// as a line break too), the replacement character for the frame marks.
bool needsStandIn(QChar c) {
  return c == QChar::ParagraphSeparator || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
}
// One character stands for one, so lengths and positions are the same in the page's text and in
// the block's.
QChar standInFor(char16_t original) {
  return original == QChar::ParagraphSeparator ? QChar(QChar::LineSeparator)
                                               : QChar(QChar::ReplacementCharacter);
}
bool mayHoldStandIns(const QString& text) {
  return text.contains(QChar::LineSeparator) || text.contains(QChar::ReplacementCharacter);
}

QTextCharFormat standInFormat(QTextCharFormat format, char16_t original) {
  format.setProperty(kStandsForProperty, static_cast<int>(original));
  return format;
}

// A block's text with its stand-ins' characters back.
QString pageTextOf(const QTextBlock& block) {
  QString text = block.text();
  if (!mayHoldStandIns(text)) return text;
  for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    const QVariant original = fragment.charFormat().property(kStandsForProperty);
    if (!original.isValid()) continue;
    const auto code = static_cast<char16_t>(original.toInt());
    const QChar standIn = standInFor(code);
    const int from = fragment.position() - block.position();
    for (int i = from; i < from + fragment.length(); ++i)
      if (text.at(i) == standIn) text[i] = QChar(code);
  }
  return text;
}

}  // namespace

bool isJoin(const QTextBlock& block) {
  return block.blockFormat().boolProperty(kJoinProperty);
}

CodeEditField::CodeEditField(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setTabChangesFocus(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setTabStopDistance(4 * QFontMetricsF(font()).horizontalAdvance(u' '));
  connect(document(), &QTextDocument::contentsChange, this, [this] { cacheValid_ = false; });
}

void CodeEditField::setPageText(const QString& text) {
  // A batch still queued from an earlier call carries the old number, and loadNext drops it.
  const int generation = ++generation_;
  loading_ = true;
  setReadOnly(true);
  document()->setUndoRedoEnabled(false);
  document()->clear();

  // Every block of the page, long lines cut, each followed by "\n".
  pending_.clear();
  pending_.reserve(text.size() + text.size() / kLongestBlock + 1);
  pendingJoins_.clear();
  // Each piece adds one entry to pendingJoins_, so the two stay in step. A line of 4500 characters
  // with no place to cut becomes pieces of 2000, 2000 and 500 with the joins false, true, true. An
  // empty text still gives one empty block.
  for (qsizetype start = 0;;) {
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0) end = text.size();
    const QString line = text.mid(start, end - start);
    int from = 0;
    bool join = false;
    while (line.size() - from > kLongestBlock) {
      const int cut = cutAt(line, from);
      pending_ += QStringView(line).mid(from, cut - from);
      pending_ += u'\n';
      pendingJoins_.push_back(join);
      join = true;
      from = cut;
    }
    pending_ += QStringView(line).mid(from);
    pending_ += u'\n';
    pendingJoins_.push_back(join);
    if (end == text.size()) break;
    start = end + 1;
  }
  pendingStandIns_.clear();
  for (qsizetype i = 0; i < pending_.size(); ++i)
    if (needsStandIn(pending_.at(i))) {
      pendingStandIns_.emplace_back(i, pending_.at(i).unicode());
      pending_[i] = standInFor(pending_.at(i).unicode());
    }
  pendingStandIn_ = 0;
  pendingAt_ = 0;
  pendingBlock_ = 0;
  loadNext(generation);
}

void CodeEditField::loadNext(int generation) {
  if (generation != generation_ || !loading_) return;
  QTextDocument* doc = document();
  // Whole blocks, about a batch's worth.
  qsizetype end = std::min<qsizetype>(pending_.size(), pendingAt_ + kBatchCharacters);
  // Extends the batch to the end of the block it stops in. pending_ always ends with "\n", so one
  // is found. That "\n" is left out of the batch, hence a batch with n of them makes n + 1 blocks.
  end = pending_.indexOf(u'\n', std::max<qsizetype>(end - 1, pendingAt_));
  const QStringView batch = QStringView(pending_).mid(pendingAt_, end - pendingAt_);
  const std::size_t first = pendingBlock_;
  const std::size_t count = static_cast<std::size_t>(batch.count(u'\n')) + 1;

  QTextCursor cursor(doc);
  cursor.movePosition(QTextCursor::End);
  // Supplies the block break left out at the end of the last batch. The first batch needs none, as
  // the cleared document already has an empty block.
  if (first > 0) cursor.insertBlock(formatFor(cursor.blockFormat(), pendingJoins_[first]));
  const int batchAt = cursor.position();
  cursor.insertText(batch.toString());
  for (; pendingStandIn_ < pendingStandIns_.size() && pendingStandIns_[pendingStandIn_].first < end;
       ++pendingStandIn_) {
    const auto [at, original] = pendingStandIns_[pendingStandIn_];
    QTextCursor mark(doc);
    // Each "\n" became a block separator that takes one position, so offsets in pending_ carry
    // over to the document unchanged.
    mark.setPosition(batchAt + static_cast<int>(at - pendingAt_));
    mark.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    mark.mergeCharFormat(standInFormat({}, original));
  }
  // The new blocks took the first one's format; set those that differ.
  QTextBlock block = doc->findBlockByNumber(static_cast<int>(first));
  for (std::size_t k = first; k < first + count && block.isValid(); ++k, block = block.next()) {
    if (isJoin(block) == pendingJoins_[k]) continue;
    QTextCursor at(block);
    at.setBlockFormat(formatFor(block.blockFormat(), pendingJoins_[k]));
  }
  pendingAt_ = end + 1;
  pendingBlock_ = first + count;

  if (pendingBlock_ < pendingJoins_.size()) {
    // Returns to the event loop between batches, so the window keeps responding while a long page
    // loads.
    QTimer::singleShot(0, this, [this, generation] { loadNext(generation); });
    return;
  }
  pending_.clear();
  pending_.squeeze();
  pendingJoins_.clear();
  pendingStandIns_.clear();
  loading_ = false;
  // Only now, so that filling the field is not a step the user could undo.
  doc->setUndoRedoEnabled(true);
  doc->setModified(false);
  setReadOnly(false);
  setTextCursor(QTextCursor(doc));
  emit loaded();
}

void CodeEditField::rebuild() const {
  cache_.clear();
  cache_.reserve(document()->characterCount());
  joinsInDocument_.clear();
  joinsInPage_.clear();
  for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
    if (b != document()->begin()) {
      if (isJoin(b)) {
        // The separator before a join takes a document position but has no character in the page.
        // Blocks "ab" and "cd" with a join between them give the text "abcd", the separator at
        // position 2 and the page index 2.
        joinsInDocument_.push_back(b.position() - 1);
        joinsInPage_.push_back(static_cast<int>(cache_.size()));
      } else {
        cache_ += u'\n';
      }
    }
    cache_ += pageTextOf(b);
  }
  cacheValid_ = true;
}

// The reference is to the cache, which a call after an edit refills; copy the text to keep it
// across edits.
const QString& CodeEditField::pageText() const {
  if (!cacheValid_) rebuild();
  return cache_;
}

int CodeEditField::documentPosition(int i) const {
  // Called for its effect: it brings the join lists up to date.
  pageText();
  // Adds one for each join at or before i. In "ab" joined to "cd", index 1 stays 1 and index 2
  // becomes 3, the position of "c" past the separator.
  return i + static_cast<int>(std::upper_bound(joinsInPage_.begin(), joinsInPage_.end(), i) -
                              joinsInPage_.begin());
}

int CodeEditField::pageIndex(int position) const {
  pageText();
  // Takes off one for each separator before the position. In the same example, positions 2 and 3,
  // on either side of the separator, both give index 2.
  return position - static_cast<int>(std::lower_bound(joinsInDocument_.begin(),
                                                      joinsInDocument_.end(), position) -
                                     joinsInDocument_.begin());
}

void CodeEditField::selectPageRange(int start, int length) {
  const int from = documentPosition(start);
  // Measured from the last character, not from the one after it: for "ab" before a join this gives
  // 2, where documentPosition(2) would give 3 and take in the separator.
  const int to = length > 0 ? documentPosition(start + length - 1) + 1 : from;
  QTextCursor c(document());
  c.setPosition(from);
  const QTextBlock block = c.block();
  c.setPosition(to, QTextCursor::KeepAnchor);
  setTextCursor(c);
  ensureCursorVisible();
  // The line of the first character at the top.
  int line = block.firstLineNumber();
  if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0)
    line += layout->lineForTextPosition(from - block.position()).lineNumber();
  // The vertical bar of a QPlainTextEdit counts lines, not pixels, so a line number is its value.
  verticalScrollBar()->setValue(line);
}

QString CodeEditField::selectedPageText() const {
  const QTextCursor c = textCursor();
  return pageTextBetween(c.selectionStart(), c.selectionEnd());
}

QString CodeEditField::pageTextBetween(int start, int end) const {
  QString out;
  for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() <= end;
       b = b.next()) {
    const int at = b.position();
    // The separator lies at position at - 1, so it is part of the range only if the block starts
    // after start. A join's separator adds nothing.
    if (at > start && !isJoin(b)) out += u'\n';
    const QString t = pageTextOf(b);
    const int from = std::max(start, at) - at;
    const int to = std::min<int>(end, at + static_cast<int>(t.size())) - at;
    if (to > from) out += QStringView(t).mid(from, to - from);
  }
  return out;
}

void CodeEditField::replacePageRanges(const std::vector<std::pair<int, int>>& ranges,
                                      const QString& with) {
  if (ranges.empty()) return;
  // Positions first: the edits change them.
  std::vector<std::pair<int, int>> spans;
  spans.reserve(ranges.size());
  for (const auto& [start, length] : ranges) {
    const int from = documentPosition(start);
    spans.emplace_back(from, length > 0 ? documentPosition(start + length - 1) + 1 : from);
  }
  QTextCursor c(document());
  c.beginEditBlock();
  // From last to first, so an edit does not move the spans still to come. The edit blocks inside
  // insertPageText nest in this one, which leaves a single undo step.
  for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
    c.setPosition(it->first);
    c.setPosition(it->second, QTextCursor::KeepAnchor);
    insertPageText(c, with);
  }
  c.endEditBlock();
}

void CodeEditField::insertPageText(QTextCursor& cursor, const QString& text) {
  const QString lines = asLines(text);
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  // The text does not take on the mark of a stand-in before it.
  QTextCharFormat plain = cursor.charFormat();
  plain.clearProperty(kStandsForProperty);
  qsizetype run = 0;  // the start of the characters not yet inserted
  for (qsizetype i = 0; i <= lines.size(); ++i) {
    const bool atEnd = i == lines.size();
    const QChar c = atEnd ? QChar() : lines.at(i);
    if (!atEnd && c != u'\n' && !needsStandIn(c)) continue;
    if (i > run) cursor.insertText(lines.mid(run, i - run), plain);
    run = i + 1;
    if (atEnd) break;
    // The cursor may be in a join, whose mark the new block would otherwise inherit, and the line
    // end would vanish from the page's text.
    if (c == u'\n') cursor.insertBlock(formatFor(cursor.blockFormat(), false), plain);
    else cursor.insertText(standInFor(c.unicode()), standInFormat(plain, c.unicode()));
  }
  cursor.endEditBlock();
}

void CodeEditField::keyPressEvent(QKeyEvent* event) {
  // A key with Alt (and no Ctrl) is a mnemonic or a menu's, found or
  // not: it never types its letter into the page.
  if ((event->modifiers() & Qt::AltModifier) && !(event->modifiers() & Qt::ControlModifier) &&
      !event->text().isEmpty() && event->text().at(0).isPrint()) {
    event->ignore();
    return;
  }
  if (!isReadOnly()) {
    // Shift is disregarded, so Shift+Return makes a real line end too, not the line separator that
    // Qt would insert.
    const auto mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    QTextCursor c = textCursor();
    const bool plain = mods == Qt::NoModifier && !c.hasSelection();
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (mods != Qt::NoModifier) break;
        insertPageText(c, QStringLiteral("\n"));
        setTextCursor(c);
        ensureCursorVisible();
        event->accept();
        return;
      case Qt::Key_Backspace:
        // At a join the character before it goes.
        if (!plain || c.positionInBlock() != 0 || !isJoin(c.block())) break;
        // The default would only merge the two blocks and leave the page's text as it was.
        // Stepping over the separator first makes the key delete a character of the page.
        c.movePosition(QTextCursor::PreviousCharacter);
        c.deletePreviousChar();
        setTextCursor(c);
        event->accept();
        return;
      case Qt::Key_Delete:
        if (!plain || !c.atBlockEnd() || !isJoin(c.block().next())) break;
        // The mirror case: past the separator, the first character of the joined block is deleted.
        c.movePosition(QTextCursor::NextCharacter);
        c.deleteChar();
        setTextCursor(c);
        event->accept();
        return;
      default:
        break;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

QMimeData* CodeEditField::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  // Only the page's text is offered, so a long line split over several blocks is copied without
  // breaks.
  data->setText(selectedPageText());
  return data;
}

bool CodeEditField::canInsertFromMimeData(const QMimeData* source) const {
  return source->hasText();
}

void CodeEditField::insertFromMimeData(const QMimeData* source) {
  if (!source->hasText()) return;
  QTextCursor c = textCursor();
  insertPageText(c, source->text());
  setTextCursor(c);
  ensureCursorVisible();
}

}  // namespace trimora::ui
