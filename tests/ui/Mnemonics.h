#pragma once
// The mnemonics a window shows: the letter after a single "&" of its menu
// titles, buttons, labels of fields, group boxes and tabs (its own, not
// those of the windows it owns), and the captions that share a letter.

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include <map>

namespace trimora::ui {

// The letters after a single "&" of the captions a window shows now, with
// the captions that use each.
inline std::map<QChar, QStringList> mnemonics(QWidget* window) {
  std::map<QChar, QStringList> letters;
  auto add = [&](const QString& caption) {
    for (qsizetype i = caption.indexOf('&'); i >= 0 && i + 1 < caption.size(); i = caption.indexOf('&', i + 2)) {
      if (caption[i + 1] == '&') continue;
      letters[caption[i + 1].toLower()] << caption;
      break;
    }
  };
  // Only this window's own controls, not those of the windows it owns.
  auto own = [window](const QWidget* w) { return w->window() == window; };
  for (QMenuBar* bar : window->findChildren<QMenuBar*>())
    if (own(bar))
      for (QAction* menu : bar->actions()) add(menu->text());
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
    if (own(b) && b->isVisibleTo(window)) add(b->text());
  for (QLabel* l : window->findChildren<QLabel*>())
    if (own(l) && l->buddy() && l->isVisibleTo(window)) add(l->text());
  for (QGroupBox* g : window->findChildren<QGroupBox*>())
    if (own(g)) add(g->title());
  for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
    if (own(tabs))
      for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));
  return letters;
}

// A caption as read, without the "&" that marks its mnemonic ("&&" is an
// ampersand).
inline QString withoutMnemonic(const QString& caption) {
  QString out;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

inline QStringList clashes(QWidget* window) {
  QStringList out;
  for (const auto& [letter, captions] : mnemonics(window))
    if (captions.size() > 1) out << captions.join(" / ");
  return out;
}

}  // namespace trimora::ui
