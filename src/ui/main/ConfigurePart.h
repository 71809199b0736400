#pragma once
// The configuration commands of the Configure menu: Reset Configuration
// (with Alt held, or its question's check box ticked, the full reset) and
// Undo 'Don't Show Message Again' Settings. Preferences and Options are the
// preferences part's.

#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class ConfigurePart : public MainWindowPart {
 public:
  explicit ConfigurePart(MainWindow& window);

  // full: the Alt key was held when the item was chosen.
  void resetConfiguration(bool full);
  void undoDontShowMessages();

 private:
  // The reset's question; full becomes true when the user ticked the box
  // for the full reset. False on Cancel, Escape or the close box.
  bool askReset(bool& full);
  void trashOutputFolder();
};

}  // namespace trimora::ui
