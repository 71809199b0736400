// Small screens, large fonts and dark themes: the main window and the
// preferences window fit 1024×600 and, in a font half as large again,
// 1366×768, with every control below the log and Save and Cancel shown; on
// a 1024×600 screen at 144 dpi the main window, the manual and the quick
// start open whole, the log with five rows; a window placed off the
// screens comes back; a maximized main window comes back maximized; the
// design's colours stay readable on a dark palette.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <cmath>
#include <memory>

#include "app/MainPrefs.h"
#include "ui/TestServices.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/Fonts.h"
#include "ui/app/ScreenFit.h"
#include "ui/guidance/AboutTMR.h"
#include "ui/guidance/Guidance.h"
#include "ui/guidance/ManualWindow.h"
#include "ui/guidance/QuickStart.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PreferencesPart.h"
#include "ui/main/QuitPart.h"
#include "ui/main/StartupPart.h"
#include "ui/preferences/PrefsWindow.h"

namespace trimora::ui {
namespace {

double contrast(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& c) {
    auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
  };
  const double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// A title bar and borders as a window manager adds them.
constexpr int kTitleBar = 30, kBorder = 4;

// The application's font scaled for the test's length, as QT_FONT_DPI does.
class ScaledFont {
 public:
  explicit ScaledFont(double factor) : saved_(QApplication::font()) {
    QFont f = saved_;
    f.setPointSizeF(f.pointSizeF() * factor);
    QApplication::setFont(f);
  }
  ~ScaledFont() { QApplication::setFont(saved_); }

 private:
  QFont saved_;
};

bool inside(const QWidget* w, const QWidget* window) {
  const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
  return w->isVisibleTo(window) && window->rect().contains(r);
}

void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Five rows of the log in sight at least, and every control below it
// whole, where the lower part scrolls once it is scrolled to: never cut at
// the window's side. On a screen narrower than the controls the whole
// content scrolls, both ways: a control is then whole in sight where the
// window is as wide as it.
void expectLogAndControlsWhole(MainWindow& window) {
  const MainWindowControls& c = window.controls();
  EXPECT_GE(c.LogList->viewport()->height() / c.LogList->verticalHeader()->defaultSectionSize(), 5)
      << "rows of the log in sight";
  QWidget* const below[] = {c.StopProcessButton, c.HideButton,      c.SelectButton, c.FunctionButton,
                            c.CurrentWebFolderMenu, c.HelpWindowInfo, c.OutputPathString, c.ViewButton,
                            c.ViewCodeButton,    c.PrefButton,      c.doRecursive,  c.Hints};
  QWidget* const view = c.centralArea->viewport();
  for (QWidget* w : below) {
    if (!w->isVisibleTo(&window)) continue;  // Recursive, with the advanced settings only
    c.lowerArea->ensureWidgetVisible(w, 0, 0);
    c.centralArea->ensureWidgetVisible(w, 0, 0);
    settle();
    const std::string name = w->objectName().toStdString();
    if (w->width() > view->width()) {
      EXPECT_TRUE(QRect(w->mapTo(view, QPoint(0, 0)), w->size()).intersects(view->rect())) << name;
      continue;
    }
    EXPECT_TRUE(inside(w, view)) << name;
    EXPECT_TRUE(inside(w, c.lowerArea->viewport())) << name;
  }
}

// No two shown controls lie over one another among the children of each
// of `parents` (in the main window the log list and the code field share
// their place, one shown at a time).
void expectNoOverlap(const QWidget* window, std::initializer_list<const QWidget*> parents) {
  for (const QWidget* parent : parents) {
    QList<QWidget*> shown;
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w->isVisibleTo(window) && !w->geometry().isEmpty()) shown << w;
    for (qsizetype i = 0; i < shown.size(); ++i)
      for (qsizetype j = i + 1; j < shown.size(); ++j)
        EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
            << shown[i]->objectName().toStdString() << " over " << shown[j]->objectName().toStdString();
  }
}

class ScreenFitTest : public ::testing::Test {
 protected:
  void SetUp() override { testApp(); }
  void mainWindow() {
    t.state.RerozovarOutputPath = "/home/me/Rerozovar Output/";
    window = std::make_unique<MainWindow>(t.services);
    window->open();
    window->controls().Hints->show();  // as the start-up does
  }
  // The main window shown with the optimize function's columns laid out.
  QHeaderView* shownLogHeader() {
    mainWindow();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->part<LogListPart>()->DefineColumnWidths();
    settle();
    return window->controls().LogList->horizontalHeader();
  }

  TestServices t;
  std::unique_ptr<MainWindow> window;
};

// A 1024×600 screen at 144 dpi, which scales the windows themselves:
// SmallScreen below.
TEST_F(ScreenFitTest, TheMainWindowFitsSmallScreensInLargeFontsWithFiveRowsOfItsLogAtLeast) {
  struct Screen {
    double font;
    QSize screen;
  } screens[] = {{1.0, {1024, 600}}, {1.5, {1366, 768}}};
  for (const Screen& s : screens) {
    SCOPED_TRACE(std::to_string(s.screen.width()) + "x" + std::to_string(s.screen.height()) + " font " +
                 std::to_string(s.font));
    ScaledFont font(s.font);
    mainWindow();
    window->setAdvancedControls(true);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
    const QSize room = s.screen - QSize(2 * kBorder, kTitleBar + kBorder);
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    EXPECT_LE(least.width(), room.width());
    EXPECT_LE(least.height(), room.height());

    window->resize(std::max(least.width(), MainWindow::kDesignWidth), room.height());
    settle();
    expectLogAndControlsWhole(*window);
    window.reset();
  }
}

TEST_F(ScreenFitTest, ThePreferencesPagesScrollSoThatSaveAndCancelStayShown) {
  ScaledFont font(1.5);
  mainWindow();
  PrefsWindow& prefs = window->part<PreferencesPart>()->prefs();
  prefs.showPrefs(0);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&prefs));
  const QSize least = prefs.minimumSizeHint().expandedTo(prefs.minimumSize());
  EXPECT_LE(least.width(), 1024 - 2 * kBorder);
  EXPECT_LE(least.height(), 600 - kTitleBar - kBorder);
  for (int tab = 0; tab < 5; ++tab) {
    SCOPED_TRACE(tab);
    prefs.resize(least);
    prefs.showPrefs(tab);
    settle();
    for (const char* name : {"SavePrefButton", "CancelPrefButton", "DefaultPrefButton"})
      EXPECT_TRUE(inside(prefs.findChild<QPushButton*>(name), &prefs)) << name;
  }
}

TEST_F(ScreenFitTest, AWindowOffTheScreensOrLargerThanItComesBackWhole) {
  QObject* fitter = fitWindowsToScreens(testApp());
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget lost;
  lost.resize(300, 200);
  lost.move(screen.right() + 4000, screen.bottom() + 3000);  // a monitor since removed
  lost.show();
  EXPECT_TRUE(screen.contains(lost.frameGeometry())) << lost.x() << "," << lost.y();
  QWidget large;
  large.resize(screen.width() + 500, screen.height() + 400);
  large.setMinimumSize(screen.width() + 100, 50);
  large.show();
  EXPECT_LE(large.width(), screen.width());
  EXPECT_LE(large.height(), screen.height());
  delete fitter;

  // The frame is counted in: a window told to sit at the top keeps its
  // title bar on the screen.
  const QRect r = fitToScreens(QRect(0, 0, 600, 400).marginsAdded(QMargins(kBorder, kTitleBar, kBorder, kBorder)),
                               {QRect(0, 0, 1024, 600)})
                      .marginsRemoved(QMargins(kBorder, kTitleBar, kBorder, kBorder));
  EXPECT_EQ(r, QRect(kBorder, kTitleBar, 600, 400));
}

TEST_F(ScreenFitTest, AMaximizedMainWindowIsStoredAsSuchWithItsFormerPlace) {
  mainWindow();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const QRect before = window->geometry();
  window->showMaximized();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized(); }));
  const MainWindowKeys k = mainWindowKeys(*window);
  EXPECT_TRUE(k.maximized);
  EXPECT_EQ(k.left, before.x());
  EXPECT_EQ(k.top, before.y());
  EXPECT_EQ(k.width, before.width()) << "the size to come back to";
  writeMainWindowKeys(t.state.AppPrefs, k, false);
  EXPECT_EQ(t.state.AppPrefs.readItem("General Preferences", "WindowMaximized"), "true");
  EXPECT_TRUE(readMainWindowKeys(t.state.AppPrefs, MainPrefs::kFolderCaptionAdvanced).maximized);
  EXPECT_FALSE(readMainWindowKeys(PrefFileItem(), MainPrefs::kFolderCaptionAdvanced).maximized) << "a missing key: not maximized";
}

TEST_F(ScreenFitTest, TheHeadingsOfTheLogFitTheirColumnsInALargeFont) {
  ScaledFont font(1.5);
  QHeaderView* header = shownLogHeader();
  for (int i = 1; i < header->count(); ++i) EXPECT_GE(header->sectionSize(i), header->sectionSizeHint(i)) << i;
  EXPECT_GT(header->sectionSize(0), header->sectionSize(1)) << "the file names keep most of the width";
}

TEST_F(ScreenFitTest, ALargeSitesTotalIsShownWhole) {
  QHeaderView* header = shownLogHeader();
  // In bold, not cut to "997967...", also in the narrowest window.
  window->resize(window->minimumWidth(), window->height());
  settle();
  const int before = header->sectionSize(1);
  auto* list = window->part<LogListPart>();
  list->appendRows({{{"Site/a.html", "120", "3"}},
                    {{"Original Total Size (Web Files): 3322773761   Total Bytes Saved & Percentage:",
                      "9979671234", "30"}}});
  const QFontMetrics bold([&] {
    QFont f = window->controls().LogList->font();
    f.setBold(true);
    return f;
  }());
  ASSERT_LT(before, bold.horizontalAdvance("9979671234")) << "the design's width would cut it";
  EXPECT_GT(header->sectionSize(1), bold.horizontalAdvance("9979671234"));
  EXPECT_GT(header->sectionSize(0), header->sectionSize(1)) << "the file names keep most of the width";
}

TEST(DesignColours, StayOnALightPaletteAndTurnReadableOnADarkOne) {
  const QColor light(0xEF, 0xEF, 0xEF), dark(0x2A, 0x2A, 0x2A);
  const QColor designed[] = {{0, 0, 100}, {0, 0, 0x63}, {0, 0, 127}, {0, 147, 0}, {0, 8, 255},
                             {102, 102, 102}, {120, 120, 120}, {255, 0, 25}, {50, 50, 50}};
  for (const QColor& d : designed) {
    SCOPED_TRACE(d.name().toStdString());
    EXPECT_EQ(readableText(d, light), d);
    const QColor shown = readableText(d, dark);
    EXPECT_GE(contrast(shown, dark), 4.5);
    if (d.hslSaturation() > 0) EXPECT_NEAR(shown.hslHue(), d.hslHue(), 3) << "the same colour, lighter";
  }
}

TEST_F(ScreenFitTest, TheWindowsTextsAndFieldsReadOnADarkPalette) {
  const QPalette saved = QApplication::palette();
  QPalette darkPalette = saved;
  darkPalette.setColor(QPalette::Window, QColor(0x2A, 0x2A, 0x2A));
  darkPalette.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
  darkPalette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
  darkPalette.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
  QApplication::setPalette(darkPalette);
  mainWindow();
  PrefsWindow& prefs = window->part<PreferencesPart>()->prefs();
  auto* note = prefs.findChild<QLabel*>("StaticText23");
  auto* readOnly = prefs.findChild<QLineEdit*>("CurrentSite");
  ASSERT_TRUE(note && readOnly);
  for (QLabel* text : {window->controls().Hints, window->controls().LogLineCopied, note})
    EXPECT_GE(contrast(text->palette().color(QPalette::WindowText), darkPalette.color(QPalette::Window)), 4.5)
        << text->objectName().toStdString();
  EXPECT_LT(readOnly->palette().color(QPalette::Base).lightness(), 100) << "a dark grey, not the light one";
  EXPECT_GT(readOnly->palette().color(QPalette::Text).lightness(), 200);
  window.reset();
  QApplication::setPalette(saved);

  // On the light palette, the design's own colours.
  mainWindow();
  EXPECT_EQ(window->controls().Hints->palette().color(QPalette::WindowText), QColor(0, 0, 100));
  auto* lightField = window->part<PreferencesPart>()->prefs().findChild<QLineEdit*>("CurrentSite");
  EXPECT_EQ(lightField->palette().color(QPalette::Base), QColor(0xE5, 0xE5, 0xE5));
}

// The windows on the screen they open on, each with its frame on the
// screen, no control over another and the controls whole, the log with
// five rows at least. Run on the test screen, and once more on each screen
// of tests/fixtures/screens less a desktop's title bar of 24 pixels
// (tests/ui/CMakeLists.txt): 1280×800; 1024×600 at 144 dpi (683×384 at
// that scale); 1024×600 at twice the scale (512×288).
class SmallScreen : public ::testing::Test {
 protected:
  void SetUp() override { testApp(); }
  // The screen's free area, and whether it is the small one.
  static QRect screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
  static bool small() { return screen().height() < 500; }
  // Shown, with the frame the platform puts around it on the screen.
  static void shownWhole(QWidget* w) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    settle();
    EXPECT_TRUE(screen().contains(w->frameGeometry()))
        << w->objectName().toStdString() << " at " << w->frameGeometry().y() << " of " << screen().height();
  }

  TestServices t;
  std::unique_ptr<QObject> fitter{fitWindowsToScreens(testApp())};
};

TEST_F(SmallScreen, TheMainWindowOpensWholeWithFiveRowsOfItsLog) {
  t.state.RerozovarOutputPath = "/home/me/Rerozovar Output/";
  MainWindow window(t.services);
  window.open();
  window.controls().Hints->show();  // as the start-up does
  shownWhole(&window);
  expectNoOverlap(&window, {window.controls().central, window.controls().lowerPart});
  const bool narrow = screen().width() < 600;
  EXPECT_EQ(window.controls().centralArea->horizontalScrollBar()->isVisible(), narrow)
      << "the whole content scrolls only where the screen is narrower than it";
  EXPECT_EQ(window.controls().lowerArea->verticalScrollBar()->isVisible(), small() && !narrow)
      << "the lower part scrolls only where five rows of the log leave it too little room, "
         "and not where the whole content scrolls";
  expectLogAndControlsWhole(window);
  // The keyboard's focus comes into sight, however far it is scrolled.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.controls().centralArea->ensureVisible(0, 0);
  window.controls().lowerArea->ensureVisible(0, 0);
  window.controls().HelpWindowInfo->setFocus();
  settle();
  EXPECT_TRUE(inside(window.controls().HelpWindowInfo, window.controls().centralArea->viewport()));
  // A job, started with the keyboard down there, brings Stop and the rows
  // of its progress bar into sight (the bar may be wider than the screen).
  ASSERT_TRUE(t.jobs.start({.name = "optimize run"}));
  settle();
  for (QScrollArea* area : {window.controls().lowerArea, window.controls().centralArea}) {
    EXPECT_TRUE(inside(window.controls().StopProcessButton, area->viewport()));
    const QWidget* bar = window.controls().ProgressBar1;
    const int top = bar->mapTo(area->viewport(), QPoint(0, 0)).y();
    EXPECT_TRUE(top >= 0 && top + bar->height() <= area->viewport()->height()) << "the progress bar";
  }
  t.jobs.runNext();
  settle();
  // A file's code in the log area keeps the log's room.
  QPlainTextEdit* code = window.controls().CodeField;
  window.setCodeFieldText(QString(40, QLatin1Char('\n')), CodeFieldKind::PageCode);
  window.controls().LogList->hide();
  code->show();
  settle();
  EXPECT_GE(code->height(), window.controls().LogList->minimumHeight());
}

TEST_F(SmallScreen, PreferencesOpensWithItsButtonsAndBoxesUncut) {
  t.state.RerozovarOutputPath = "/home/me/Rerozovar Output/";
  MainWindow window(t.services);
  window.open();
  PrefsWindow& prefs = window.part<PreferencesPart>()->prefs();
  prefs.showPrefs(0);
  shownWhole(&prefs);
  for (const char* name : {"HelpInfo", "ShowAdvancedControls", "DefaultPrefButton", "CancelPrefButton", "SavePrefButton"}) {
    const auto* w = prefs.findChild<QWidget*>(name);
    EXPECT_TRUE(inside(w, &prefs)) << name;
    EXPECT_GE(w->width(), w->sizeHint().width()) << name << ": its caption whole";
  }
}

TEST_F(SmallScreen, AboutOpensWholeWithItsTextsApart) {
  AboutTMR about(t.state, t.dialogs, t.desktop);
  shownWhole(&about);
  expectNoOverlap(&about, {about.findChild<QWidget*>("plainView")});
  // Each text as tall as it needs, never squeezed to a sliver.
  for (const QLabel* l : about.findChild<QWidget*>("plainView")->findChildren<QLabel*>()) {
    if (!l->isVisibleTo(&about) || l->text().isEmpty()) continue;
    EXPECT_GE(l->height(), l->hasHeightForWidth() ? l->heightForWidth(l->width()) : l->minimumSizeHint().height())
        << l->objectName().toStdString();
  }
  EXPECT_TRUE(inside(about.findChild<QPushButton*>("CloseButton1"), &about));
}

TEST_F(SmallScreen, TheManualAndTheQuickStartOpenWhole) {
  Guidance guidance(t.services);
  guidance.showManual();
  shownWhole(guidance.manualWindow());
  for (const char* name : {"Manual", "CloseManual", "FindString"})
    EXPECT_TRUE(inside(guidance.manualWindow()->findChild<QWidget*>(name), guidance.manualWindow())) << name;
  guidance.showQuickStart();
  shownWhole(guidance.quickStart());
  for (const char* name : {"theText", "PushButton1", "PushButton2"})
    EXPECT_TRUE(inside(guidance.quickStart()->findChild<QWidget*>(name), guidance.quickStart())) << name;
}

}  // namespace
}  // namespace trimora::ui
