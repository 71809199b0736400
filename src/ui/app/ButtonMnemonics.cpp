/*
 * Works in two passes over one window: the letters already marked in buddy labels and button
 * captions go into one lower-case set, then each button without a mark gets a free letter, which
 * joins the set too. The first pass has to end before the second begins, or a new mark could take
 * a letter that a later button already has.
 */
#include "ui/app/ButtonMnemonics.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSet>
#include <QWidget>

namespace trimora::ui {

namespace {

// The position of the letter that follows a single "&"; -1 for none.
qsizetype mnemonicAt(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      ++i;  // "&&" is an ampersand
      continue;
    }
    if (caption[i + 1].isLetterOrNumber()) return i + 1;
  }
  return -1;
}

// An "&" that marks nothing shows as it is written.
QString literalAmpersands(const QString& caption) {
  // Doubles a lone "&": "Save & exit" becomes "Save && exit", while an existing "&&" is copied as
  // one pair.
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    out += caption[i];
    if (caption[i] != u'&') continue;
    if (i + 1 < caption.size() && caption[i + 1] == u'&') {
      out += caption[++i];
      continue;
    }
    out += u'&';
  }
  return out;
}

// With "s" taken, "Save as" tries S, then the a of the second word, and becomes "Save &as".
QString withLetter(const QString& caption, QSet<QChar>& used) {
  if (const qsizetype at = mnemonicAt(caption); at >= 0) {
    used.insert(caption[at].toLower());
    return caption;
  }
  // First letters of words, then every other letter, in order.
  QList<qsizetype> order;
  for (qsizetype i = 0; i < caption.size(); ++i)
    if (caption[i].isLetterOrNumber() && (i == 0 || !caption[i - 1].isLetterOrNumber())) order << i;
  for (qsizetype i = 0; i < caption.size(); ++i)
    if (caption[i].isLetterOrNumber() && !order.contains(i)) order << i;
  for (const qsizetype i : order) {
    const QChar letter = caption[i].toLower();
    if (used.contains(letter)) continue;
    used.insert(letter);
    // The halves are escaped apart, so the new mark is not doubled itself.
    return literalAmpersands(caption.left(i)) + u'&' + literalAmpersands(caption.mid(i));
  }
  return literalAmpersands(caption);
}

}  // namespace

void giveButtonsMnemonics(QWidget* window) {
  QSet<QChar> used;
  for (QLabel* l : window->findChildren<QLabel*>())
    if (l->window() == window && l->buddy())
      if (const qsizetype at = mnemonicAt(l->text()); at >= 0) used.insert(l->text()[at].toLower());
  QList<QAbstractButton*> buttons;
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    // findChildren also descends into owned windows, whose buttons are left out here.
    if (b->window() != window || b->text().isEmpty()) continue;
    if (const qsizetype at = mnemonicAt(b->text()); at >= 0) used.insert(b->text()[at].toLower());
    else buttons << b;
  }
  for (QAbstractButton* b : buttons) b->setText(withLetter(b->text(), used));
}

}  // namespace trimora::ui
