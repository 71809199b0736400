/*
 * Checks two functions that work on control names only: controlsToDisable gives a list of names,
 * controlsToEnable takes a ControlState and gives pairs of name and on/off, with an optional new
 * caption for the hide button. The states are built by copying a base state and changing a few
 * fields, so a case shows what one field decides. A control missing from the pairs is left as it
 * is, which makes three outcomes to tell apart, not two.
 */
#include "app/ControlEnabling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

namespace trimora {

namespace {
// What the result does to each control: on, off, or nothing.
std::map<std::string, bool> byControl(const ControlEnabling& e) {
  // A name listed twice would keep its last value here, as it would if the pairs were applied in
  // order.
  std::map<std::string, bool> out;
  for (const auto& [name, on] : e.enabled) out[std::string(name)] = on;
  return out;
}
std::optional<bool> of(const std::map<std::string, bool>& m, const char* name) {
  // The empty optional stands for "not mentioned", which must not be mixed up with "switched off".
  auto it = m.find(name);
  return it == m.end() ? std::nullopt : std::optional<bool>(it->second);
}
}  // namespace

TEST(ControlEnabling, DisablesTheControlsThatStartOrChangeWork) {
  const auto names = controlsToDisable();
  // The loop below looks for seven names only; the count notices when any other one is added or
  // dropped.
  EXPECT_EQ(names.size(), 17u);
  for (const char* name : {"SelectButton", "FunctionButton", "CurrentWebFolderMenu", "Hints",
                           "SameAgainButton", "ViewCodeButton", "SinceButton"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  EXPECT_EQ(std::find(names.begin(), names.end(), "StopProcessButton"), names.end());
}

TEST(ControlEnabling, GivesControlsBackAsTheScopeAndLogAreaAllow) {
  struct Case {
    const char* what;
    ControlState state;
    std::map<std::string, std::optional<bool>> expect;
    std::optional<std::string> caption{};
  };
  ControlState file;
  file.hideButtonCaption = "Hide/Show";
  file.selectAFileOn = true;
  file.smartHandlingOn = true;
  ControlState folderSmart = file;
  folderSmart.selectAFileOn = false;
  folderSmart.selectAFolderOn = true;
  folderSmart.smartHandlingOn = true;
  ControlState emptyLog;
  emptyLog.hideButtonCaption = "Hi&de Current Log";
  ControlState rows;
  rows.logListEmpty = false;
  rows.hideButtonCaption = "Hi&de Current Log";
  // Differs from rows in the caption alone: with "Hi&de Current Log" the button is switched on,
  // with "Hide/Show" it is not mentioned.
  ControlState rowsHideShow = rows;
  rowsHideShow.hideButtonCaption = "Hide/Show";
  ControlState history;
  history.historyLogVisible = true;
  history.logListEmpty = false;

  const Case cases[] = {
      {"File scope: Smart Handling off, Recursive untouched", file,
       {{"SmartHandlingOn", false}, {"doRecursive", std::nullopt}, {"SelectButton", true},
        {"SmartModeDisplay", true}}},
      {"Folder scope with Smart Handling", folderSmart,
       {{"doRecursive", true}, {"SmartHandlingOn", true}, {"SmartModeDisplay", true},
        {"SinceButton", true}}},
      {"nothing in the log area: Hide off, captioned Hide/Show", emptyLog,
       {{"HideButton", false}, {"SmartModeDisplay", std::nullopt}}, "Hide/Show"},
      {"rows and a view caption: Hide on", rows, {{"HideButton", true}}},
      {"rows and the caption Hide/Show: Hide untouched", rowsHideShow,
       {{"HideButton", std::nullopt}}},
      {"a history log shown: its button stays off", history,
       {{"HistoryLogButton", std::nullopt}, {"PrefButton", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ControlEnabling e = controlsToEnable(c.state);
    const auto m = byControl(e);
    // A nullopt expectation is strict: a control given back as false fails it just as one given
    // back as true does.
    for (const auto& [name, want] : c.expect) EXPECT_EQ(of(m, name.c_str()), want) << name;
    // Only their own subsystems switch these on again.
    for (const char* never : {"SameAgainButton", "ViewButton", "ViewCodeButton"})
      EXPECT_EQ(of(m, never), std::nullopt) << never;
    // Cases without a caption expect none to be set; the file state, for one, already reads
    // "Hide/Show".
    EXPECT_EQ(e.hideButtonCaption, c.caption);
  }
}

}  // namespace trimora
