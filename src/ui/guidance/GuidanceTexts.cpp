/*
 * Reads the help texts from the program's resources and turns the Markdown manual into a styled
 * document. Styling works on the rendered document, so the warnings are searched for in text that
 * no longer holds Markdown signs.
 */
#include "ui/guidance/GuidanceTexts.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QFile>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "ui/app/Fonts.h"

namespace trimora::ui {

namespace {

// Bold red over `word` where it stands right before `after`, at its first
// such place (letter case counts).
void markWarning(QTextDocument& doc, const QString& word, const QString& after) {
  const QTextCursor hit = doc.find(word + after, 0, QTextDocument::FindCaseSensitively);
  if (hit.isNull()) return;
  QTextCursor mark(&doc);
  mark.setPosition(hit.selectionStart());
  // Selects `word` alone: in "NOT move it manually" the four characters of "NOT ". The text after
  // it only serves to find the place.
  mark.setPosition(hit.selectionStart() + static_cast<int>(word.size()), QTextCursor::KeepAnchor);
  QTextCharFormat warning;
  warning.setFontWeight(QFont::Bold);
  warning.setForeground(readableText(QColor(255, 0, 25), QApplication::palette().color(QPalette::Base)));
  mark.mergeCharFormat(warning);
}

// Headings a little larger than the text, not the sizes of a web page.
void moderateHeadings(QTextDocument& doc) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const int level = b.blockFormat().headingLevel();
    if (level == 0) continue;
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    // Steps above the normal size: level 1 gives 2, level 2 gives 1, level 3 and deeper give 0.
    // Merging replaces the adjustment the Markdown reader set and leaves other formatting alone.
    heading.setProperty(QTextFormat::FontSizeAdjustment, std::max(0, 3 - level));
    QTextCursor c(b);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.mergeCharFormat(heading);
  }
}

}  // namespace

QString guidanceText(const QString& file) {
  QFile f(QStringLiteral(":/guidance/") + file);
  // A missing resource yields an empty string without any message.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

std::unique_ptr<QTextDocument> manualDocument() {
  auto doc = std::make_unique<QTextDocument>();
  doc->setMarkdown(guidanceText(QStringLiteral("manual.md")));
  moderateHeadings(*doc);
  markWarning(*doc, QStringLiteral("NOT "), QStringLiteral("move it manually"));
  markWarning(*doc, QStringLiteral("NEVER "), QStringLiteral("rename it"));
  return doc;
}

}  // namespace trimora::ui
