/*
 * Ties the four Smart Handling modes to their radio buttons and to the texts of the main window,
 * and keeps the view in step with the chosen mode. The radio settings hold the mode; nothing else
 * is remembered here. selectMode does the changes and refreshView runs it again for the mode
 * already set, while date work is left to ParseTheDate.
 */
#include "settings/SmartHandling.h"

#include "settings/Settings.h"
#include "settings/SinceDate.h"

namespace trimora::SmartHandling {
namespace {

constexpr SmartMode kModes[] = {SmartMode::DateTime, SmartMode::Today, SmartMode::Since,
                                SmartMode::FileSize};

// The mode text of the main window for the three modes without a date.
std::string_view displayOf(SmartMode mode) {
  switch (mode) {
    case SmartMode::DateTime: return "Date + Time";
    case SmartMode::Today: return "Today";
    case SmartMode::FileSize: return "File Size";
    case SmartMode::Since: break;
  }
  // For Since this is only the beginning of the text; the date follows it on the main window.
  return "Since ";
}

}  // namespace

std::string_view radioOf(SmartMode mode) {
  switch (mode) {
    case SmartMode::DateTime: return "DateTime";
    case SmartMode::Today: return "DateToday";
    case SmartMode::Since: return "DateDefined";
    case SmartMode::FileSize: return "FileSize";
  }
  return "DateTime";
}

std::optional<SmartMode> modeOfRadio(std::string_view radio) {
  for (SmartMode m : kModes)
    if (radio == radioOf(m)) return m;
  return std::nullopt;
}

// Takes the first button found on, in the order of kModes, and falls back to DateTime when none
// is.
SmartMode currentMode(const Settings& s) {
  for (SmartMode m : kModes)
    if (s.getBool(radioOf(m))) return m;
  return SmartMode::DateTime;
}

std::string_view modeName(SmartMode mode) {
  return mode == SmartMode::Since ? std::string_view("Since <date>") : displayOf(mode);
}

std::string modeHint(SmartMode mode, std::string_view prefsName) {
  std::string hint = "You have chosen to only handle modified files. To change the mode '";
  hint.append(modeName(mode)).append("' you may go to the Smart Handling tab in ");
  hint.append(prefsName).append(" or click on '").append(modeName(mode)).append("' at left.");
  return hint;
}

// Since is recognised by elimination because its text changes with the date: "Since 11/15/04"
// matches none of the three fixed texts. An empty or unknown text gives Since too.
SmartMode modeFromDisplay(std::string_view display) {
  for (SmartMode m : {SmartMode::DateTime, SmartMode::Today, SmartMode::FileSize})
    if (display == displayOf(m)) return m;
  return SmartMode::Since;
}

void selectMode(SmartMode mode, SinceDateContext& ctx) {
  // Comes first because ParseTheDate writes the "Since " text only while DateDefined is on.
  ctx.settings.setRadio(radioOf(mode));
  SmartModeView& view = ctx.view;
  if (mode == SmartMode::Since) {
    view.dateControlsEnabled = true;
    SinceDate::ParseTheDate(ctx);  // shows "Since " and the date
    view.sinceButtonVisible = true;
  } else {
    view.smartModeDisplay = std::string(displayOf(mode));
    view.dateControlsEnabled = false;
    view.sinceButtonVisible = false;
  }
  // The hint speaks of handling only modified files, so it is left alone while Smart Handling is
  // off.
  if (view.smartHandlingOn) view.hints = modeHint(mode);
}

void refreshView(SinceDateContext& ctx) { selectMode(currentMode(ctx.settings), ctx); }

}  // namespace trimora::SmartHandling
