#pragma once
// The since date of Smart Handling: the month and day pop-ups (DateMonth,
// DateDay: row index = month or day - 1) and the year field (DateYear) of
// the Smart Handling tab, turned into the date text shown to the user
// (RealDateField, and "Since " + that text on the main window) and into
// AppState::DateCheck, the number YYYYMMDD that the processing run compares
// a file's modification date with. The date is never stored: each start and
// the tab's Set Defaults begin with yesterday.

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trimora {

class Dialogs;
class Settings;
struct SmartModeView;

// A day of the Gregorian calendar.
struct CivilDate {
  int year = 2004;
  int month = 11;  // 1 to 12
  int day = 15;    // 1 to the month's length
  auto operator<=>(const CivilDate&) const = default;

  // Today in local time; nothing when the system gives no time.
  static std::optional<CivilDate> today();
  // The day before (1 March 2024 gives 29 February, 1 January 2010 gives
  // 31 December 2009).
  CivilDate previousDay() const;
  // YYYYMMDD, as DateCheck holds it.
  int number() const { return year * 10000 + month * 100 + day; }
};

bool isLeapYear(int year);         // Gregorian: 2000 and 2036 are, 1900 and 2100 are not
int daysInMonth(int year, int month);

// How the system writes a short date: the order of the parts and their
// separator, taken from the locale's date format (nl_langinfo(D_FMT)).
struct DateOrder {
  enum class Parts { MonthDayYear, DayMonthYear, YearMonthDay, YearDayMonth };
  Parts parts = Parts::MonthDayYear;
  char separator = '/';
  std::string format = "%m/%d/%y";  // strftime format of the short date

  // From a strftime date format such as "%d.%m.%Y"; a format without
  // three recognisable parts gives month/day/year with "/".
  static DateOrder fromFormat(std::string_view dateFormat);
  // From the locale in force for LC_TIME.
  static DateOrder fromLocale();
};

// The date as the system writes its short date.
std::string shortDate(const CivilDate& date, const DateOrder& order);
// The three parts in the system's order with its separator, month and day
// without leading zeros, the year as given ("15/11/2004").
std::string definedDateText(int month, int day, std::string_view yearText, const DateOrder& order);

// What the preferences window keeps of the since date between events.
struct SinceDateState {
  std::string definedDate;   // the last date in the system's order
  bool dateWarning = false;  // the future-date warning has been given
};

// DateCheck when no current date can be made.
inline constexpr int kFallbackDateCheck = 20041115;

// Everything a since-date operation reads or changes. today is taken when
// the context is made (nothing: the system gives no date).
struct SinceDateContext {
  Settings& settings;
  SinceDateState& state;
  SmartModeView& view;
  int& dateCheck;  // AppState::DateCheck
  Dialogs& dialogs;
  std::optional<CivilDate> today = CivilDate::today();
  DateOrder order = DateOrder::fromLocale();
};

namespace SinceDate {

// The day rows of a month: "  1" to "  9", then "10" up to its length.
std::vector<std::string> dayRows(int count);
// The number of days the day pop-up offers for the month and year shown
// (a year field that holds no year counts as a common year).
int dayCount(const Settings& s);

// The date the three controls stand for, with the year repaired to the
// current one and the day kept inside the month.
void ParseTheDate(SinceDateContext& ctx);
// The day pop-up is rebuilt for the month and year shown and day 1 chosen.
void AdjustDaysInMonth(Settings& s);

// Sets the three controls to a date: year, month, then day.
void setDate(Settings& s, const CivilDate& date);
// Yesterday, as at start-up and by the Smart Handling tab's Set Defaults,
// then the date recomputed.
void setYesterday(SinceDateContext& ctx);

// Handlers of the date controls.
void DateMonth_Change(SinceDateContext& ctx);
void DateDay_Change(SinceDateContext& ctx);
// A four-character year: a future year is refused with a message; the days
// are rebuilt (day 1) and the date recomputed. Other lengths change nothing.
void DateYear_TextChange(SinceDateContext& ctx);
// Leaving the year field: a year that is not four characters long becomes
// the current year.
void DateYear_MouseExit(SinceDateContext& ctx);

}  // namespace SinceDate
}  // namespace trimora
