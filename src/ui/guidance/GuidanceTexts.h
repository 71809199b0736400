#pragma once
// The help texts the program carries as resources (src/ui/guidance/resources):
// the manual, the quick start, the questions and answers and the legal
// notice of the About window.

#include <QString>

#include <memory>

class QTextDocument;

namespace trimora::ui {

// The text of one resource file ("manual.md", "quickstart.txt",
// "qanda.txt", "legal.txt"), lines ended by LF.
QString guidanceText(const QString& file);

// The manual as the program shows and prints it: the Markdown rendered,
// with its two warnings "NOT " (before "move it manually") and "NEVER "
// (before "rename it") in bold red, found by their text.
std::unique_ptr<QTextDocument> manualDocument();

// The chapters of the manual are its second-level headings; the title and
// the part title are first-level, sub-headings third-level.
inline constexpr int kChapterHeadingLevel = 2;

}  // namespace trimora::ui
