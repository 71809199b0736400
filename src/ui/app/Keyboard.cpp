#include "ui/app/Keyboard.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>

#include <map>
#include <vector>

namespace trimora::ui {

namespace {

using Group = std::vector<QPointer<QRadioButton>>;

// Only the button that is on takes Tab; none on: the first one.
void tabOnChecked(const Group& group) {
  QRadioButton* target = nullptr;
  for (QRadioButton* b : group) {
    if (!b) continue;
    if (!target) target = b;
    if (b->isChecked()) {
      target = b;
      break;
    }
  }
  for (QRadioButton* b : group) {
    if (!b) continue;
    const Qt::FocusPolicy p = b->focusPolicy();
    b->setFocusPolicy(b == target ? Qt::FocusPolicy(p | Qt::TabFocus) : Qt::FocusPolicy(p & ~Qt::TabFocus));
  }
}

}  // namespace

void keyboardWalk(QWidget* window) {
  for (QAbstractItemView* list : window->findChildren<QAbstractItemView*>()) list->setTabKeyNavigation(false);

  // Buttons belong together by their button group, else by their parent.
  std::map<QObject*, Group> groups;
  for (QRadioButton* r : window->findChildren<QRadioButton*>()) {
    if (r->window() != window) continue;
    QObject* key = r->group() ? static_cast<QObject*>(r->group()) : r->parentWidget();
    if (r->group() || r->autoExclusive()) groups[key].push_back(r);
  }
  for (auto& [key, buttons] : groups) {
    tabOnChecked(buttons);
    for (QRadioButton* b : buttons)
      QObject::connect(b, &QRadioButton::toggled, b, [group = buttons](bool) { tabOnChecked(group); });
  }
}

}  // namespace trimora::ui
