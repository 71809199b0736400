#pragma once
// The four smart-handling modes (radio buttons DateTime, DateToday,
// DateDefined, FileSize of the Smart Handling tab) and what choosing one
// shows on the main window: the mode text below the Smart Handling box, the
// hint text while Smart Handling is on, the "Select Date..." button and the
// enabling of the since-date controls. The mode is never stored; every
// start of the program begins with "Date + Time".

#include <optional>
#include <string>
#include <string_view>

namespace trimora {

class Settings;
struct SinceDateContext;

enum class SmartMode { DateTime, Today, Since, FileSize };

inline constexpr std::string_view kDefaultHint =
    "Choose a function from the drop down menu at left and select a file, a folder or the "
    "entire web folder. Or drag your stuff to this DROP SPOT.";

// The main window's share of the smart-handling display, which the window
// binds to. smartHandlingOn is the main window's check box (only read here).
struct SmartModeView {
  bool smartHandlingOn = false;
  std::string smartModeDisplay = "Date + Time";
  std::string hints = std::string(kDefaultHint);
  bool sinceButtonVisible = false;
  bool dateControlsEnabled = false;  // DateYear, DateMonth, DateDay
  bool operator==(const SmartModeView&) const = default;
};

namespace SmartHandling {

// The radio button of a mode ("DateTime", "DateToday", "DateDefined",
// "FileSize").
std::string_view radioOf(SmartMode mode);
// The mode of a radio button's name, nothing for another name.
std::optional<SmartMode> modeOfRadio(std::string_view radio);
// The mode whose radio button is on ("Date + Time" when none is).
SmartMode currentMode(const Settings& s);
// The mode's name inside the hint: 'Date + Time', 'Today', 'Since <date>'
// (those words, not the date) and 'File Size'.
std::string_view modeName(SmartMode mode);
// The whole hint of a mode.
std::string modeHint(SmartMode mode, std::string_view prefsName = "Preferences");
// The mode that a mode text of the main window stands for: the three fixed
// texts, and anything else the since mode.
SmartMode modeFromDisplay(std::string_view display);

// Turns the mode's radio button on (the others off) and updates the view:
// its mode text, the date controls, the hint while Smart Handling is on and
// the "Select Date..." button. The since mode also recomputes the since
// date (SinceDate::ParseTheDate).
void selectMode(SmartMode mode, SinceDateContext& ctx);
// Brings the view in line with the mode the settings hold (after Cancel or
// Set Defaults restored the radio buttons).
void refreshView(SinceDateContext& ctx);

}  // namespace SmartHandling
}  // namespace trimora
