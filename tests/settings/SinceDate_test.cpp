/*
 * Tests the date behind the "since" mode of Smart Handling, from calendar arithmetic and locale
 * formats up to the control handlers and the main window's texts. A test puts values into the
 * settings, runs a handler on the shared context, then reads the outcome from the settings, the
 * numeric dateCheck, the view and the recorded dialogs. The current date is passed in, normally 16
 * December 2026, so results do not depend on the day of the run. Changing a setting alone updates
 * nothing else; a handler has to follow.
 */
#include "settings/SinceDate.h"

#include <gtest/gtest.h>

#include "app/ScriptedDialogs.h"
#include "settings/Settings.h"
#include "settings/SmartHandling.h"

namespace trimora {
namespace {

struct Since {
  Settings s = Settings::defaults();
  SinceDateState state;
  SmartModeView view;
  int dateCheck = 0;
  ScriptedDialogs dialogs;
  // Refers to the members above instead of holding its own copies, which is how the tests see a
  // handler's changes. It therefore stays last in declaration order, and a copied Since would
  // still work on the original's members.
  SinceDateContext ctx;

  explicit Since(std::optional<CivilDate> today = CivilDate{2026, 12, 16},
                 std::string_view format = "%m/%d/%Y")
      : ctx{s, state, view, dateCheck, dialogs, today, DateOrder::fromFormat(format)} {}

  void choose(int year, int month, int day) {
    // Month and day count from 1 here, whereas the DateMonth and DateDay settings hold list
    // positions counted from 0: 15 November is stored as 10 and 14.
    SinceDate::setDate(s, {year, month, day});
    SinceDate::ParseTheDate(ctx);
  }
};

TEST(Calendar, GregorianLeapYearsAndMonthLengths) {
  struct {
    // Century years are leap years only when divisible by 400, hence 29 days for 2000 but 28 for
    // 1900 and 2100.
    int year, month, days;
  } cases[] = {{2000, 2, 29}, {2036, 2, 29}, {2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28},
               {2100, 2, 28}, {2026, 4, 30}, {2026, 8, 31}, {2026, 12, 31}, {2026, 11, 30}};
  for (const auto& c : cases)
    EXPECT_EQ(daysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
  EXPECT_EQ((CivilDate{2024, 3, 1}.previousDay()), (CivilDate{2024, 2, 29}));
  EXPECT_EQ((CivilDate{2023, 3, 1}.previousDay()), (CivilDate{2023, 2, 28}));
  EXPECT_EQ((CivilDate{2010, 1, 1}.previousDay()), (CivilDate{2009, 12, 31}));
  EXPECT_EQ((CivilDate{2026, 5, 1}.previousDay()), (CivilDate{2026, 4, 30}));
  // The digits are year, month, day: 2004 * 10000 + 11 * 100 + 15 = 20041115. Comparing two such
  // numbers therefore compares the dates.
  EXPECT_EQ((CivilDate{2004, 11, 15}.number()), 20041115);
}

TEST(Calendar, DayRowsFollowMonthAndYear) {
  auto rows = SinceDate::dayRows(29);
  ASSERT_EQ(rows.size(), 29u);
  // One-digit days are padded with a space to the width of two-digit ones.
  EXPECT_EQ(rows[0], "  1");
  EXPECT_EQ(rows[8], "  9");
  EXPECT_EQ(rows[9], "10");
  Settings s = Settings::defaults();
  s.set("DateMonth", 1LL);
  s.set("DateYear", std::string("2036"));
  EXPECT_EQ(SinceDate::dayCount(s), 29);
  s.set("DateYear", std::string("20"));
  // 20 is divisible by 4, yet February gets 28 days: a half-typed year is not taken as the leap
  // year 20.
  EXPECT_EQ(SinceDate::dayCount(s), 28);
}

TEST(DateOrder, TakenFromTheLocaleFormat) {
  using P = DateOrder::Parts;
  // %D and %F stand for whole dates, %m/%d/%y and %Y-%m-%d, so they have to be understood as such.
  // The year-month-day order is still recognised when the fields are divided by non-ASCII
  // characters, but the separator then becomes '/'. A format without usable fields gives
  // month/day/year.
  struct {
    const char* format;
    P parts;
    char separator;
  } cases[] = {
      {"%m/%d/%y", P::MonthDayYear, '/'}, {"%d/%m/%Y", P::DayMonthYear, '/'},
      {"%d.%m.%Y", P::DayMonthYear, '.'}, {"%Y-%m-%d", P::YearMonthDay, '-'},
      {"%D", P::MonthDayYear, '/'},       {"%F", P::YearMonthDay, '-'},
      {"%e/%m/%Y", P::DayMonthYear, '/'}, {"%Y年%m月%d日", P::YearMonthDay, '/'},
      {"nonsense", P::MonthDayYear, '/'},
  };
  for (const auto& c : cases) {
    DateOrder o = DateOrder::fromFormat(c.format);
    EXPECT_EQ(o.parts, c.parts) << c.format;
    EXPECT_EQ(o.separator, c.separator) << c.format;
  }
  EXPECT_EQ(shortDate({2004, 11, 15}, DateOrder::fromFormat("%d.%m.%Y")), "15.11.2004");
  // The year's width follows the format too: %D implies %y, so 2004 is written as 04.
  EXPECT_EQ(shortDate({2004, 11, 15}, DateOrder::fromFormat("%D")), "11/15/04");
  // Whatever the locale, a date can be written.
  EXPECT_FALSE(shortDate({2004, 11, 15}, DateOrder::fromLocale()).empty());
}

TEST(ParseTheDate, TheNumberIsTheSameInEveryOrder) {
  for (const char* format : {"%m/%d/%Y", "%d/%m/%Y", "%Y-%m-%d", "%d.%m.%y"}) {
    Since t(CivilDate{2026, 12, 16}, format);
    t.choose(2004, 11, 15);
    EXPECT_EQ(t.dateCheck, 20041115) << format;
  }
  Since dmy(CivilDate{2026, 12, 16}, "%d/%m/%Y");
  dmy.choose(2004, 11, 5);
  // Two texts are kept for one date: definedDate without leading zeros, RealDateField with them.
  EXPECT_EQ(dmy.state.definedDate, "5/11/2004");
  EXPECT_EQ(dmy.s.getText("RealDateField"), "05/11/2004");
  // Off the since mode the main window's text stays.
  EXPECT_EQ(dmy.view.smartModeDisplay, "Date + Time");
  // Selecting the button does not refresh the view; the text changes once ParseTheDate runs again
  // with DateDefined on.
  dmy.s.setRadio("DateDefined");
  SinceDate::ParseTheDate(dmy.ctx);
  EXPECT_EQ(dmy.view.smartModeDisplay, "Since 05/11/2004");
  EXPECT_TRUE(dmy.dialogs.shown().empty());
}

TEST(ParseTheDate, RepairsTheYearAndKeepsTheDayInsideTheMonth) {
  Since t;
  t.s.set("DateYear", std::string("05"));
  t.s.set("DateMonth", 3LL);  // April
  t.s.set("DateDay", 30LL);   // the 31st
  SinceDate::ParseTheDate(t.ctx);
  // "05" is replaced by the current year, not expanded to 2005. April has 30 days, so position 30
  // drops to 29, which is the 30th.
  EXPECT_EQ(t.s.getText("DateYear"), "2026");
  EXPECT_EQ(t.s.getInt("DateDay"), 29);
  EXPECT_EQ(t.dateCheck, 20260430);

  // No current date: the fixed fallback, nothing else changed.
  Since none(std::nullopt);
  none.s.set("DateYear", std::string("2010"));
  SinceDate::ParseTheDate(none.ctx);
  EXPECT_EQ(none.dateCheck, kFallbackDateCheck);
  EXPECT_EQ(none.s.getText("DateYear"), "2010");
  EXPECT_EQ(none.dialogs.lastMessage(), "An unexpected parse-date error occurred.");
}

TEST(ParseTheDate, AFutureDateIsAlwaysClampedAndWarnedOnce) {
  Since t;
  t.s.setRadio("DateDefined");
  t.choose(2026, 12, 16);  // today is no future date
  EXPECT_EQ(t.dateCheck, 20261216);
  EXPECT_TRUE(t.dialogs.shown().empty());

  // One day past today already counts as future. The date falls back to yesterday, the 15th, and
  // not to today.
  t.choose(2026, 12, 17);
  EXPECT_EQ(t.dateCheck, 20261215);
  ASSERT_EQ(t.dialogs.count(), 1u);
  EXPECT_EQ(t.dialogs.shown()[0].message,
            "There is no point in setting a future date for Smart Handling.");
  EXPECT_EQ(t.dialogs.shown()[0].explanation,
            "This warning will only be given once during this session.");
  EXPECT_TRUE(t.s.getBool("DateDefined"));
  EXPECT_EQ(t.view.smartModeDisplay, "Since 12/15/2026");

  // A second future date is clamped too, without a second warning.
  t.choose(2026, 12, 31);
  EXPECT_EQ(t.dateCheck, 20261215);
  // The day control is moved along with the number: position 14 is the 15th.
  EXPECT_EQ(t.s.getInt("DateDay"), 14);
  EXPECT_EQ(t.dialogs.count(), 1u);
}

TEST(DateControls, YearMonthAndDayHandlers) {
  Since t;
  SinceDate::setDate(t.s, {2020, 6, 20});
  t.s.set("DateYear", std::string("2031"));
  SinceDate::DateYear_TextChange(t.ctx);
  ASSERT_EQ(t.dialogs.count(), 1u);
  EXPECT_EQ(t.dialogs.shown()[0].message,
            "There is no point in entering a future year for Smart Handling.");
  EXPECT_EQ(t.dialogs.shown()[0].explanation, "The year will be reset to 2026.");
  EXPECT_EQ(t.s.getText("DateYear"), "2026");
  // Resetting the year also returns the day to the first while June stays, which gives 20260601.
  EXPECT_EQ(t.s.getInt("DateDay"), 0);  // day 1 chosen
  EXPECT_EQ(t.dateCheck, 20260601);

  // A year being typed changes nothing until the pointer leaves the field.
  t.s.set("DateYear", std::string("20"));
  SinceDate::DateYear_TextChange(t.ctx);
  EXPECT_EQ(t.s.getText("DateYear"), "20");
  SinceDate::DateYear_MouseExit(t.ctx);
  EXPECT_EQ(t.s.getText("DateYear"), "2026");

  // The tenth is chosen first so that the reset to day 1 shows. Month position 1 is February, and
  // the handler brings dateCheck up to date by itself.
  t.s.set("DateDay", 9LL);
  t.s.set("DateMonth", 1LL);
  SinceDate::DateMonth_Change(t.ctx);
  EXPECT_EQ(t.s.getInt("DateDay"), 0);
  EXPECT_EQ(t.dateCheck, 20260201);
}

TEST(SmartHandling, ModesUpdateTheMainWindow) {
  Since t;
  // Stores 12/15/2026 before any mode is chosen; the switch to the since mode further down
  // displays this date.
  SinceDate::setYesterday(t.ctx);
  t.view.smartHandlingOn = true;
  SmartHandling::selectMode(SmartMode::FileSize, t.ctx);
  EXPECT_EQ(t.view.hints,
            "You have chosen to only handle modified files. To change the mode 'File Size' you "
            "may go to the Smart Handling tab in Preferences or click on 'File Size' at left.");
  EXPECT_EQ(t.view.smartModeDisplay, "File Size");
  EXPECT_TRUE(t.s.getBool("FileSize"));
  // DateTime is the default mode, so this shows that choosing another one releases it.
  EXPECT_FALSE(t.s.getBool("DateTime"));
  EXPECT_FALSE(t.view.sinceButtonVisible);

  SmartHandling::selectMode(SmartMode::Since, t.ctx);
  EXPECT_EQ(t.view.smartModeDisplay, "Since 12/15/2026");
  EXPECT_EQ(t.view.hints, SmartHandling::modeHint(SmartMode::Since));
  // The hint keeps the literal placeholder <date>, unlike the mode display, which carries the
  // chosen date.
  EXPECT_NE(t.view.hints.find("'Since <date>' you may go"), std::string::npos);
  EXPECT_TRUE(t.view.sinceButtonVisible);
  EXPECT_TRUE(t.view.dateControlsEnabled);

  // Smart Handling off: the mode text changes, the hint stays.
  t.view.smartHandlingOn = false;
  t.view.hints = "other";
  SmartHandling::selectMode(SmartMode::Today, t.ctx);
  EXPECT_EQ(t.view.smartModeDisplay, "Today");
  EXPECT_EQ(t.view.hints, "other");
  EXPECT_FALSE(t.view.dateControlsEnabled);

  for (SmartMode m : {SmartMode::DateTime, SmartMode::Today, SmartMode::FileSize})
    EXPECT_EQ(SmartHandling::modeFromDisplay(SmartHandling::modeName(m)), m);
  // The since mode is tested apart from the loop because its displayed text includes a date, so it
  // has to be recognised without matching one fixed name.
  EXPECT_EQ(SmartHandling::modeFromDisplay("Since 12/15/2026"), SmartMode::Since);
}

}  // namespace
}  // namespace trimora
