/*
 * Turns the year, month and day held in the settings into date texts and into the YYYYMMDD number
 * kept in DateCheck. The control handlers first adjust the settings, then lead to ParseTheDate,
 * which repairs the three values, writes them back and updates the state, the view and DateCheck
 * through the references in the context. A future date sends ParseTheDate to setYesterday, which
 * calls it a second time with a past date. The date order comes from the locale's format string,
 * and one context works with one current day throughout.
 */
#include "settings/SinceDate.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "app/Dialogs.h"
#include "settings/Settings.h"
#include "settings/SmartHandling.h"

namespace trimora {

// ------------------------------------------------------------------ calendar

std::optional<CivilDate> CivilDate::today() {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return std::nullopt;
  std::tm local{};
  if (!localtime_r(&now, &local)) return std::nullopt;
  // The tm fields count years from 1900 and months from 0: tm_year 124 and tm_mon 1 become 2024
  // and 2.
  return CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

CivilDate CivilDate::previousDay() const {
  if (day > 1) return {year, month, day - 1};
  // The year is passed on because the month stepped back into may be February. January is left to
  // the next line, so the month never reaches 0.
  if (month > 1) return {year, month - 1, daysInMonth(year, month - 1)};
  return {year - 1, 12, 31};
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Expects a month from 1 to 12; other values fall through to 31, so callers clamp the month first.
int daysInMonth(int year, int month) {
  switch (month) {
    case 2: return isLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
  }
}

// ---------------------------------------------------------------- date order

DateOrder DateOrder::fromFormat(std::string_view f) {
  std::string parts;  // 'M', 'D', 'Y' in the order written
  char separator = 0;
  std::string expanded;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%' || i + 1 >= f.size()) {
      const unsigned char u = static_cast<unsigned char>(f[i]);
      const bool punct = u == ' ' || (u > ' ' && u < 0x7f && !std::isalnum(u));
      // Only the first punctuation mark or space after the first part counts. In "%a, %d/%m/%Y"
      // the comma and space come while no part is known yet, so the separator is "/".
      if (parts.size() == 1 && !separator && punct) separator = f[i];
      expanded.push_back(f[i]);
      continue;
    }
    std::size_t j = i + 1;
    if (f[j] == 'E' || f[j] == 'O') ++j;  // alternative forms of the same part
    if (j >= f.size()) break;
    const char c = f[j];
    std::string_view same;
    switch (c) {
      case 'D': same = "%m/%d/%y"; break;
      case 'F': same = "%Y-%m-%d"; break;
      default: break;
    }
    if (!same.empty()) {
      // These two conversions stand for a whole date, so they add three parts at once and bring
      // their own separator.
      parts += c == 'D' ? "MDY" : "YMD";
      if (!separator) separator = c == 'D' ? '/' : '-';
      expanded.append(same);
    } else {
      if (c == 'm') parts.push_back('M');
      if (c == 'd' || c == 'e') parts.push_back('D');
      if (c == 'y' || c == 'Y' || c == 'C' || c == 'G') parts.push_back('Y');
      expanded.append(f.substr(i, j - i + 1));
    }
    i = j;
  }
  DateOrder order;
  // Missing or repeated parts leave the order ambiguous, and the defaults of DateOrder are
  // returned whole, never mixed with what was found.
  if (parts.size() != 3) return order;
  if (parts == "MDY") order.parts = Parts::MonthDayYear;
  else if (parts == "DMY") order.parts = Parts::DayMonthYear;
  else if (parts == "YMD") order.parts = Parts::YearMonthDay;
  else if (parts == "YDM") order.parts = Parts::YearDayMonth;
  else return order;
  order.separator = separator ? separator : '/';
  order.format = expanded;
  return order;
}

DateOrder DateOrder::fromLocale() {
  const char* format = nl_langinfo(D_FMT);
  return fromFormat(format ? format : "");
}

std::string shortDate(const CivilDate& date, const DateOrder& order) {
  std::tm tm{};
  tm.tm_year = date.year - 1900;
  tm.tm_mon = date.month - 1;
  tm.tm_mday = date.day;
  // Noon keeps the time away from the ends of the day, and -1 leaves daylight saving undetermined.
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  char buffer[128];
  const std::size_t n = std::strftime(buffer, sizeof buffer, order.format.c_str(), &tm);
  // strftime returns 0 when the result does not fit the buffer or is empty; the text is then built
  // from the parts.
  if (n == 0) return definedDateText(date.month, date.day, std::to_string(date.year), order);
  return std::string(buffer, n);
}

std::string definedDateText(int month, int day, std::string_view yearText,
                            const DateOrder& order) {
  const std::string m = std::to_string(month);
  const std::string d = std::to_string(day);
  const std::string y(yearText);
  const std::string s(1, order.separator);
  switch (order.parts) {
    case DateOrder::Parts::MonthDayYear: return m + s + d + s + y;
    case DateOrder::Parts::DayMonthYear: return d + s + m + s + y;
    case DateOrder::Parts::YearMonthDay: return y + s + m + s + d;
    case DateOrder::Parts::YearDayMonth: return y + s + d + s + m;
  }
  return m + s + d + s + y;
}

// ----------------------------------------------------------------- the store

namespace SinceDate {
namespace {

// The year of a year text of exactly four digits.
std::optional<int> fourDigitYear(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  int year = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    year = year * 10 + (c - '0');
  }
  return year;
}

// The leading number of a text, as the year field's value is compared.
long long leadingValue(std::string_view text) {
  long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n;
}

// count must be at least 1, otherwise the upper bound falls below the lower one, which std::clamp
// does not allow.
long long clampIndex(long long index, long long count) {
  return std::clamp<long long>(index, 0, count - 1);
}

}  // namespace

std::vector<std::string> dayRows(int count) {
  std::vector<std::string> rows;
  for (int d = 1; d <= count; ++d) rows.push_back(d < 10 ? "  " + std::to_string(d) : std::to_string(d));
  return rows;
}

int dayCount(const Settings& s) {
  const int month = static_cast<int>(clampIndex(s.getInt("DateMonth"), 12)) + 1;
  // A year field without a year: February has 28 days.
  const int year = fourDigitYear(s.getText("DateYear")).value_or(1);
  return daysInMonth(year, month);
}

void AdjustDaysInMonth(Settings& s) { s.set("DateDay", 0LL); }

void setDate(Settings& s, const CivilDate& date) {
  s.set("DateYear", std::to_string(date.year));
  // The pop-ups hold row indexes: 31 December is stored as month 11 and day 30.
  s.set("DateMonth", static_cast<long long>(date.month - 1));
  s.set("DateDay", static_cast<long long>(date.day - 1));
}

void ParseTheDate(SinceDateContext& ctx) {
  Settings& s = ctx.settings;
  // Without a current day neither the year can be repaired nor a future date recognised, so the
  // controls stay untouched and only DateCheck gets a fixed value.
  if (!ctx.today) {
    MessageModule::Message(ctx.dialogs, "An unexpected parse-date error occurred.", "", "", 2);
    ctx.dateCheck = kFallbackDateCheck;
    return;
  }
  const CivilDate today = *ctx.today;

  // A year field that holds no four-digit year takes the current year.
  std::optional<int> year = fourDigitYear(s.getText("DateYear"));
  if (!year) {
    s.set("DateYear", std::to_string(today.year));
    year = today.year;
  }
  const long long month = clampIndex(s.getInt("DateMonth"), 12) + 1;
  s.set("DateMonth", month - 1);
  // The day pop-up never offers a day the month does not have.
  const long long day = clampIndex(s.getInt("DateDay"), daysInMonth(*year, static_cast<int>(month))) + 1;
  s.set("DateDay", day - 1);

  const CivilDate chosen{*year, static_cast<int>(month), static_cast<int>(day)};
  ctx.state.definedDate =
      definedDateText(chosen.month, chosen.day, s.getText("DateYear"), ctx.order);
  const std::string shown = shortDate(chosen, ctx.order);
  s.set("RealDateField", shown);
  if (s.getBool("DateDefined")) ctx.view.smartModeDisplay = "Since " + shown;
  ctx.dateCheck = chosen.number();

  // A date after today would leave every file unhandled: it becomes
  // yesterday, with a warning the first time in a session.
  if (today.number() < ctx.dateCheck) {
    if (!ctx.state.dateWarning) {
      ctx.state.dateWarning = true;
      MessageModule::Message(ctx.dialogs,
                             "There is no point in setting a future date for Smart Handling.",
                             "This warning will only be given once during this session.", "OK", 0);
    }
    setYesterday(ctx);
  }
}

void setYesterday(SinceDateContext& ctx) {
  if (!ctx.today) {
    // Lets ParseTheDate give the message and set the fallback; it returns before it could call
    // back here.
    ParseTheDate(ctx);
    return;
  }
  setDate(ctx.settings, ctx.today->previousDay());
  ParseTheDate(ctx);
}

void DateMonth_Change(SinceDateContext& ctx) {
  // Must come before the date is computed, so that the result is day 1 of the new month and not
  // the old day.
  AdjustDaysInMonth(ctx.settings);
  ParseTheDate(ctx);
}

void DateDay_Change(SinceDateContext& ctx) { ParseTheDate(ctx); }

void DateYear_TextChange(SinceDateContext& ctx) {
  Settings& s = ctx.settings;
  const std::string& text = s.getText("DateYear");
  if (text.size() != 4) return;
  // A text such as "20x5" passes this test as 20; ParseTheDate then finds no four-digit year and
  // puts in the current one.
  if (ctx.today && ctx.today->year < leadingValue(text)) {
    const std::string current = std::to_string(ctx.today->year);
    MessageModule::Message(ctx.dialogs,
                           "There is no point in entering a future year for Smart Handling.",
                           "The year will be reset to " + current + ".", "", 0);
    s.set("DateYear", current);
  }
  AdjustDaysInMonth(s);
  ParseTheDate(ctx);
}

void DateYear_MouseExit(SinceDateContext& ctx) {
  if (!ctx.today || ctx.settings.getText("DateYear").size() == 4) return;
  ctx.settings.set("DateYear", std::to_string(ctx.today->year));
  // The new text has four characters, so the handler runs in full and the day goes back to 1.
  DateYear_TextChange(ctx);
}

}  // namespace SinceDate
}  // namespace trimora
