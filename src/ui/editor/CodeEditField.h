#pragma once
// The code editor's text field: plain text with the lines of a page,
// editable, wrapping, with tabs typed as tab characters.
//
// The field's text is the page's text (pageText(), lines ending with LF).
// A line longer than kLongestBlock characters is held in several blocks
// joined without a line end ("joins", marked in the block format), because
// laying out one block of many thousand characters takes seconds on every
// key: an optimized page is often a single line. The joins show as wrapped
// lines and are never part of the text: typing Return, pasting, copying,
// Backspace and Delete at a join, and searching all work on the page's
// text. Undo keeps the marks, as they are part of the block formats.
//
// The characters the document would take for a block break or a frame
// (U+2029 PARAGRAPH SEPARATOR, U+FDD0, U+FDD1) are held as stand-ins that
// it keeps, marked in their character format with what they stand for; the
// page's text has them back, so they load, paste, copy and save as the
// characters they were.
//
// A long text is filled in batches from the event loop (loaded() when
// done); until then the field is read-only.

#include <QPlainTextEdit>

#include <vector>

class QTextBlock;
class QTextCursor;

namespace trimora::ui {

class CodeEditField : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr int kLongestBlock = 2000;

  explicit CodeEditField(QWidget* parent = nullptr);

  // Replaces the whole text (LF line ends) and forgets the undo history;
  // the document counts as unmodified once it is loaded.
  void setPageText(const QString& text);
  bool isLoading() const { return loading_; }

  // The page's text, without the joins.
  const QString& pageText() const;
  // The document position of the page's character at index i (i may be the
  // text's length: the end).
  int documentPosition(int i) const;
  // The page's text index of a document position.
  int pageIndex(int documentPosition) const;

  // Selects the page's characters [start, start + length) and scrolls so
  // that the line holding the first one is the first line shown.
  void selectPageRange(int start, int length);
  // The selected part of the page's text.
  QString selectedPageText() const;
  // Replaces each of the page's ranges (ascending, not overlapping) by
  // `with`, as one step of undo.
  void replacePageRanges(const std::vector<std::pair<int, int>>& ranges, const QString& with);

  // Inserts page text (LF line ends) at the cursor, replacing its selection;
  // every line end it holds is a real one.
  static void insertPageText(QTextCursor& cursor, const QString& text);

 signals:
  void loaded();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void loadNext(int generation);
  void rebuild() const;
  QString pageTextBetween(int documentStart, int documentEnd) const;

  bool loading_ = false;
  int generation_ = 0;
  QString pending_;                 // the text of the blocks still to load
  std::vector<bool> pendingJoins_;  // per pending block: it joins the one before
  int pendingAt_ = 0;               // where the next batch starts in pending_
  std::size_t pendingBlock_ = 0;    // its first block
  // The stand-ins of pending_: where they are in it and what they stand
  // for, ascending; and the first one still to be marked.
  std::vector<std::pair<qsizetype, char16_t>> pendingStandIns_;
  std::size_t pendingStandIn_ = 0;

  mutable bool cacheValid_ = false;
  mutable QString cache_;
  // Document positions of the joins' separators, ascending; and the page
  // index of the character after each.
  mutable std::vector<int> joinsInDocument_;
  mutable std::vector<int> joinsInPage_;
};

// A block that continues the line of the block before it.
bool isJoin(const QTextBlock& block);

}  // namespace trimora::ui
