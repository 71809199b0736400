// The help windows on real widgets: the manual and its texts, the quick
// start and its saving, the questions and answers, About and its links,
// and the PNG-level advice.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <cstdlib>
#include <set>

#include "logs/LogFiles.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "settings/SettingsTable.h"
#include "ui/Mnemonics.h"
#include "ui/TestServices.h"
#include "ui/guidance/AboutTMR.h"
#include "ui/guidance/Guidance.h"
#include "ui/guidance/GuidanceTexts.h"
#include "ui/guidance/ManualPrinting.h"
#include "ui/guidance/ManualWindow.h"
#include "ui/guidance/PNGlevel.h"
#include "ui/guidance/QuestionsAnswers.h"
#include "ui/guidance/QuickStart.h"

namespace trimora::ui {

namespace {

// mkdtemp rewrites the six X's inside the string's own buffer, so pattern holds the real folder
// name afterwards. The result ends in a slash, so callers append a file name directly. Removing
// the folder is left to the caller.
std::string tempFolder() {
  std::string pattern = ::testing::TempDir() + "guidance-XXXXXX";
  const char* made = ::mkdtemp(pattern.data());
  // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and this function
  // must return a string.
  EXPECT_NE(made, nullptr);
  return pattern + "/";
}

// The runs of text in the document whose format passes `keep`, one entry
// per run of neighbouring fragments; headings left out.
template <typename Keep>
QStringList runsOf(const QTextDocument& doc, Keep keep) {
  QStringList runs;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    // Headings may carry bold of their own, which would mix with the runs the tests look for in
    // the body text.
    if (b.blockFormat().headingLevel() > 0) continue;
    QString run;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      // Qt starts a new fragment at each change of character format. Neighbours that both pass are
      // joined, so a bold phrase that is partly italic still gives one entry.
      if (keep(f.charFormat())) {
        run += f.text();
      } else if (!run.isEmpty()) {
        runs << run.simplified();
        run.clear();
      }
    }
    // A run that reaches the end of its block has no failing fragment after it to close it, so it
    // is closed here. Runs therefore never span two paragraphs.
    if (!run.isEmpty()) runs << run.simplified();
  }
  return runs;
}

// Qt gives ordinary paragraphs heading level 0, so asking for level 1 or higher returns headings
// only, in document order.
QStringList headingsOf(const QTextDocument& doc, int level) {
  QStringList out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    if (b.blockFormat().headingLevel() == level) out << b.text();
  return out;
}

// Takes its argument by value because remove() changes the string in place. "&Go Back" becomes "Go
// Back", which can be compared with text that has no mnemonics.
QString withoutMnemonic(QString caption) { return caption.remove(QLatin1Char('&')).trimmed(); }

// Answers the modal dialog of that name, once it shows, by clicking a button.
void clickInModal(const char* dialogName, const char* buttonName) {
  // Must be called before the code that opens the dialog: that call blocks, and the zero timer
  // then fires inside the dialog's own event loop. The lambda copies only the two pointers, so the
  // names must still exist when it fires, as string literals do.
  QTimer::singleShot(0, [=] {
    QWidget* modal = QApplication::activeModalWidget();
    // Checked before the dialog is used. ASSERT is allowed here because the lambda returns
    // nothing, and it leaves only the lambda, not the test.
    ASSERT_TRUE(modal && modal->objectName() == QLatin1String(dialogName));
    QTest::mouseClick(modal->findChild<QPushButton*>(buttonName), Qt::LeftButton);
  });
}

class GuidanceTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the settings, recorded dialogs and opened
  // links in here start afresh every time.
  TestServices t;
};

// --- The manual ---

TEST_F(GuidanceTest, ManualHoldsItsTitlesAndEveryChapterInOrder) {
  auto doc = manualDocument();
  EXPECT_EQ(headingsOf(*doc, 1), (QStringList{"TRIMORA MANUAL", "FEATURES OF TRIMORA"}));
  EXPECT_EQ(headingsOf(*doc, kChapterHeadingLevel),
            (QStringList{"SUMMARY OF FUNCTIONS", "Smart Handling", "About Optimizing",
                         "Optimizing Images", "Web Folder Drop Down Menu", "The Log",
                         "The Configure Menu", "The Manage Menu", "The Select Button",
                         "The Stop Button", "The Same Again Button",
                         "The View Code or Edit Code Button", "The View Page Button", "Preferences",
                         "Dropping Files or Folders"}));
  EXPECT_EQ(headingsOf(*doc, 3), (QStringList{"View Code Button", "Edit Code Button"}));
  // The part title stands between the first and the second chapter.
  const QString plain = doc->toPlainText();
  EXPECT_LT(plain.indexOf("SUMMARY OF FUNCTIONS"), plain.indexOf("FEATURES OF TRIMORA"));
  // Paragraphs are separated by line breaks in the plain text, so the breaks on both sides match
  // the heading itself and not a mention within a sentence.
  EXPECT_LT(plain.indexOf("FEATURES OF TRIMORA"), plain.indexOf("\nSmart Handling\n"));
  EXPECT_TRUE(plain.trimmed().endsWith("Enjoy Trimora!"));
  // Every row of the contents finds its chapter.
  const QStringList chapters = headingsOf(*doc, kChapterHeadingLevel);
  // QStringList::contains compares whole strings, so a contents row must name the full heading;
  // only upper and lower case may differ.
  for (const auto& row : ManualWindow::kContents)
    EXPECT_TRUE(chapters.contains(QString::fromUtf8(row.heading), Qt::CaseInsensitive)) << row.heading;
}

TEST_F(GuidanceTest, ManualWarnsInBoldRedAndNowhereElse) {
  auto doc = manualDocument();
  const auto boldRed = [](const QTextCharFormat& f) {
    return f.fontWeight() == QFont::Bold && f.foreground().color() == QColor(255, 0, 25);
  };
  // The list is compared as a whole, so a third red warning, a missing one or a changed order
  // fails here.
  EXPECT_EQ(runsOf(*doc, boldRed), (QStringList{"NOT", "NEVER"}));
  EXPECT_TRUE(doc->toPlainText().contains("you should NOT move it manually and you should NEVER rename it"));
}

TEST_F(GuidanceTest, EveryMenuItemAndOptionTheManualNamesExists) {
  auto doc = manualDocument();
  QWidget host;
  QMenuBar* bar = t.actions.buildMenuBar(MenuBarKind::Main, &host);
  const auto bold = [](const QTextCharFormat& f) { return f.fontWeight() == QFont::Bold; };
  int named = 0;
  for (const QString& run : runsOf(*doc, bold)) {
    // Menu items are recognised by their form, "Menu > Item" in bold. Other bold text, such as the
    // warning NOT, splits into one part and is passed over.
    const QStringList parts = run.split(QStringLiteral(" > "));
    if (parts.size() != 2) continue;
    ++named;
    bool found = false;
    // findChildren searches all levels below the bar, so items in submenus are found under their
    // submenu's title.
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
      if (withoutMnemonic(menu->title()) != parts[0]) continue;
      for (QAction* a : menu->actions())
        if (a->isVisible() && withoutMnemonic(a->text()) == parts[1]) found = true;
    }
    EXPECT_TRUE(found) << run.toStdString();
  }
  // Without a lower bound the loop would pass with nothing checked if the manual's bold format or
  // its " > " separator changed.
  EXPECT_GE(named, 20);

  // Options are named in italics by their captions.
  std::set<QString> captions;
  for (const SettingRow& row : SettingsTable::rows())
    captions.insert(QString::fromUtf8(row.caption.data(), static_cast<qsizetype>(row.caption.size())));
  const auto italic = [](const QTextCharFormat& f) { return f.fontItalic(); };
  const QStringList options = runsOf(*doc, italic);
  EXPECT_GE(options.size(), 20);
  for (const QString& option : options) EXPECT_TRUE(captions.count(option)) << option.toStdString();
}

TEST_F(GuidanceTest, ContentsRowGoesToItsChapterAtTheTop) {
  ManualWindow w(t.state, t.dialogs);
  w.show();
  // The row's rectangle and the scroll position below depend on real layout, so the window has to
  // be on screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* contents = w.findChild<QListWidget*>("StaticText1");
  // The manual has 15 chapter headings but the contents only 13 rows, so a row's index is not a
  // chapter's index.
  ASSERT_EQ(contents->count(), 13);
  EXPECT_EQ(contents->item(6)->text(), "Configure Menu");
  const QRect row = contents->visualItemRect(contents->item(6));
  // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
  // list widget around it.
  QTest::mouseClick(contents->viewport(), Qt::LeftButton, {}, row.center());

  QTextEdit* manual = w.manualField();
  EXPECT_EQ(manual->textCursor().selectedText(), "The Configure Menu");
  EXPECT_TRUE(manual->hasFocus());
  EXPECT_GT(manual->verticalScrollBar()->value(), 0);
  QTextCursor headingStart = manual->textCursor();
  // The jump selects the heading, which leaves the cursor at one end of the selection. This copy
  // is moved to the selection's start so that its line can be measured; the widget's own cursor
  // stays as it was.
  headingStart.setPosition(headingStart.selectionStart());
  // cursorRect is relative to the visible area, so a top near 0 means the heading is scrolled to
  // the upper edge. Two pixels of tolerance are allowed.
  EXPECT_LE(std::abs(manual->cursorRect(headingStart).top()), 2) << "the heading is the first line shown";
  EXPECT_EQ(w.FoundAtChar(), 0) << "the contents leave the search alone";
}

TEST_F(GuidanceTest, SearchFindsAgainWithFAndSaysWhenNothingIsLeft) {
  ManualWindow w(t.state, t.dialogs);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* field = w.findChild<QLineEdit*>("FindString");
  auto* find = w.findChild<QPushButton*>("FindInManual");
  auto* more = w.findChild<QLabel*>("FindMoreMsg");
  // The button follows the field: off while it is empty, on once text is typed, and off again
  // after a failed search has cleared it.
  EXPECT_FALSE(find->isEnabled());

  // A word that is not there.
  QTest::keyClicks(field, "xyzzy");
  EXPECT_TRUE(find->isEnabled());
  QTest::mouseClick(find, Qt::LeftButton);
  EXPECT_EQ(t.dialogs.lastMessage(), "\"xyzzy\" not found.");
  EXPECT_TRUE(field->text().isEmpty());
  EXPECT_FALSE(find->isEnabled());
  EXPECT_TRUE(more->isHidden());

  // A word that is there once: found, then F finds no more.
  QTest::keyClicks(field, "HARVESTERS");
  QTest::keyClick(field, Qt::Key_Return);
  QTextEdit* manual = w.manualField();
  EXPECT_EQ(manual->textCursor().selectedText(), "harvesters");
  EXPECT_TRUE(more->isVisible());
  // The focus has to move to the manual, or a following F would be typed into the search field
  // instead of searching on.
  EXPECT_TRUE(manual->hasFocus());
  // Still only the earlier "not found" message, so a successful search shows no dialog.
  EXPECT_EQ(t.dialogs.count(), 1u);
  QTest::keyClick(manual, Qt::Key_F);
  EXPECT_EQ(t.dialogs.lastMessage(), "No more occurrences of \"HARVESTERS\" were found.");
  // Running out of hits resets the position to 0 and drops the selection, so the next search
  // begins at the top again.
  EXPECT_EQ(w.FoundAtChar(), 0);
  EXPECT_FALSE(manual->textCursor().hasSelection());

  // The next search starts one character after the start of a hit, also
  // with Ctrl+G.
  QTest::keyClicks(field, "ee");
  QTest::mouseClick(find, Qt::LeftButton);
  const int first = manual->textCursor().selectionStart();
  // Qt counts positions from 0 and FoundAtChar from 1. A hit at position 100 is character 101, and
  // the next search starts one later at 102, which is first + 2.
  EXPECT_EQ(w.FoundAtChar(), first + 2) << "1-based, one after the hit";
  QTest::keyClick(manual, Qt::Key_G, Qt::ControlModifier);
  EXPECT_GT(manual->textCursor().selectionStart(), first);
  EXPECT_EQ(manual->textCursor().selectedText().toLower(), "ee");
}

TEST_F(GuidanceTest, EveryMnemonicOfEachGuidanceWindowIsItsOwn) {
  // All four windows are opened from one Guidance, and each is checked for clashes only within
  // itself; two windows may use the same letter.
  Guidance guidance(t.services);
  guidance.showManual();
  guidance.showQuickStart();
  guidance.showQuestionsAnswers();
  guidance.showAbout();
  const std::pair<const char*, QWidget*> windows[] = {{"manual", guidance.manualWindow()},
                                                      {"quick start", guidance.quickStart()},
                                                      {"questions", guidance.questionsAnswers()},
                                                      {"about", guidance.aboutWindow()}};
  for (const auto& [name, w] : windows) {
    ASSERT_TRUE(w) << name;
    EXPECT_EQ(clashes(w), QStringList()) << name;
  }
  // The About window's legal view.
  guidance.aboutWindow()->findChild<QPushButton*>("MoreButton")->click();
  EXPECT_EQ(clashes(guidance.aboutWindow()), QStringList());
}

TEST_F(GuidanceTest, MenuShowsOneManualAndItsPlaceOutlivesIt) {
  Guidance guidance(t.services);
  t.actions.action("HelpShowManual")->trigger();
  // A QPointer turns null when its object is destroyed, which lets the test see below that closing
  // really deletes the window.
  QPointer<ManualWindow> first = guidance.manualWindow();
  ASSERT_TRUE(first && first->isVisible());
  t.actions.action("HelpShowManual")->trigger();
  EXPECT_EQ(guidance.manualWindow(), first.data());

  first->move(120, 90);
  // The position is read back after the move, because the window system may place the window
  // elsewhere than asked. The saved place is compared with this value, not with 120, 90.
  const QPoint placed = first->pos();
  first->findChild<QPushButton*>("CloseManual")->click();
  // The closed window is deleted by a deferred delete, which waits for the event loop. The test
  // does not return to one, so the event is delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(t.state.ManualLeft, placed.x());
  EXPECT_EQ(t.state.ManualTop, placed.y());
  // The manual is not shown again here: asking for the window is enough to get a new one, already
  // at the saved place.
  ManualWindow* second = guidance.manualWindow();
  EXPECT_EQ(second->pos(), placed);
  EXPECT_FALSE(second->findChild<QPushButton*>("FindInManual")->isEnabled());
}

// --- Quick start and questions and answers ---

// --- Printing the manual ---

TEST(ManualPrinting, OneBlockAPage36PointsInFromTheLeftAndTheTop) {
  // With no page size the block ends 12 points before the page edges: 36 + 492 = 528 of 540, and
  // 36 + 600 = 636 of 648. A given page keeps 48 free there instead: 36 + 528 = 564 of 612, and 36
  // + 708 = 744 of 792.
  EXPECT_EQ(manualPrintBlock(std::nullopt), QRectF(36, 36, 492, 600));  // the 540 x 648 page
  EXPECT_EQ(manualPrintBlock(QSizeF(612, 792)), QRectF(36, 36, 528, 708));
  EXPECT_EQ(manualPrintBlock(QSizeF(420, 595)), QRectF(36, 36, 336, 511));
}

TEST(ManualPrinting, EachPageHoldsItsShareOfTheTextInsideTheBlock) {
  // This test has no fixture, and laying out text with fonts needs a running Qt application, so
  // one is asked for first.
  testApp();
  std::unique_ptr<QTextDocument> manual = manualDocument();
  // One pixel a point, as a 72 dpi page.
  QImage page(612, 792, QImage::Format_RGB32);
  // 2835 dots a metre times 0.0254 metres an inch is about 72 dots an inch, so point sizes and
  // pixel positions agree.
  page.setDotsPerMeterX(2835);
  page.setDotsPerMeterY(2835);
  const QRectF block = manualPrintBlock(QSizeF(612, 792));
  // The page count and the painting depend on this layout, so it comes before both.
  layOutInPages(*manual, page, block.size());
  const int pages = manual->pageCount();
  ASSERT_GT(pages, 3);
  for (int i : {0, 1, pages - 1}) {
    // The same image serves every page, so the ink of the page before has to be wiped or it would
    // be measured again.
    page.fill(Qt::white);
    {
      // The inner scope ends the painter before the pixels are read, so that all drawing has
      // reached the image.
      QPainter painter(&page);
      paintPage(*manual, painter, block, i);
    }
    // Grows to the smallest rectangle around all dark pixels. The threshold of 160 leaves out the
    // faint edges of smoothed letters.
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        if (qGray(page.pixel(x, y)) < 160) ink |= QRect(x, y, 1, 1);
    SCOPED_TRACE(i);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(block.contains(QRectF(ink))) << ink.x() << "," << ink.y() << " " << ink.width()
                                              << "x" << ink.height();
    EXPECT_LT(ink.top(), block.top() + 40) << "a page starts at the block's top";
    // The last page may end anywhere, so only the pages before it must reach near the bottom: with
    // the block ending at 744, below 684.
    if (i < pages - 1) {
      EXPECT_GT(ink.bottom(), block.bottom() - 60) << "and is filled";
    }
  }
}

// Answers the page setup with a layout of its own (or cancels it), and the
// print dialog by printing to a PDF file.
struct PrintToFile : PrintDialogs {
  std::vector<QPageLayout> setupsShown;
  std::optional<QPageLayout> chosen;  // what the user picks in the page setup
  bool confirmSetup = true, confirmPrint = true;
  std::string file;
  int printed = 0;
  std::optional<std::pair<int, int>> range;  // the pages the user chooses, from 1
  bool pageSetup(QPrinter& printer, QWidget*) override {
    // Recorded before the user's choice is applied, so the list shows what the page setup was
    // opened with, not what came out of it.
    setupsShown.push_back(printer.pageLayout());
    // The choice is put on the printer even when the setup is then cancelled, so a test can check
    // that a cancelled change is not kept.
    if (chosen) printer.setPageLayout(*chosen);
    return confirmSetup;
  }
  bool print(QPrinter& printer, QWidget*) override {
    // The layout is read before the switch to PDF output and set again after it, so the page size
    // does not depend on what the switch carries over.
    const QPageLayout layout = printer.pageLayout();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    printer.setPageLayout(layout);
    if (range) {
      printer.setPrintRange(QPrinter::PageRange);
      printer.setFromTo(range->first, range->second);
    }
    // Counts how often the print dialog was reached, cancelled dialogs included, not how many
    // files were made.
    ++printed;
    return confirmPrint;
  }
};

int pdfPages(const std::string& pdf) {
  // Counts the page objects in the PDF's text. The character after "/Page" must not be an s, since
  // "/Type /Pages" marks the page tree and would add to the count. Latin-1 maps each byte to one
  // character, so binary data does no harm.
  return static_cast<int>(QString::fromLatin1(pdf.data(), static_cast<qsizetype>(pdf.size()))
                              .count(QRegularExpression("/Type\\s*/Page[^s]")));
}

TEST_F(GuidanceTest, PrintManualAsksThePageSetupKeepsItAndPrintsOnItsPages) {
  Guidance guidance(t.services);
  PrintToFile printer;
  // Set before anything prints, so that no real dialog opens and waits for an answer.
  guidance.printing().setPrintDialogs(printer);
  const std::string folder = tempFolder();
  const QPageLayout a5(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                       QPageLayout::Point);
  printer.chosen = a5;
  printer.file = folder + "manual.pdf";
  ASSERT_TRUE(t.actions.action("FilePrintManual")->isEnabled());
  t.actions.action("FilePrintManual")->trigger();
  ASSERT_EQ(printer.setupsShown.size(), 1u);
  EXPECT_EQ(printer.printed, 1);
  std::string pdf;
  ASSERT_TRUE(platform::readFile(printer.file, pdf));
  // An A5 page is 420 points wide. The height is left out of the match.
  EXPECT_NE(pdf.find("/MediaBox [0 0 420.0"), std::string::npos) << "an A5 page";
  const int a5Pages = pdfPages(pdf);
  EXPECT_GT(a5Pages, 3);
  EXPECT_EQ(t.dialogs.count(), 0u);

  // The second time the page setup shows what was confirmed the first time;
  // a cancel there prints nothing and keeps it.
  printer.chosen = QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape, QMarginsF());
  printer.confirmSetup = false;
  guidance.printManual();
  ASSERT_EQ(printer.setupsShown.size(), 2u);
  EXPECT_TRUE(printer.setupsShown[1].pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));
  // Still 1 from the first time: a cancelled page setup ends the job before the print dialog.
  EXPECT_EQ(printer.printed, 1);
  ASSERT_TRUE(guidance.printing().pageSetup());
  EXPECT_TRUE(guidance.printing().pageSetup()->pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));

  // A cancelled print dialog prints nothing and says nothing; a print that
  // cannot be made says so.
  printer.chosen.reset();
  printer.confirmSetup = true;
  printer.confirmPrint = false;
  printer.file = folder + "cancelled.pdf";
  guidance.printManual();
  // The dialog has already put this file name on the printer when it is cancelled, so a file here
  // would mean that printing had begun.
  EXPECT_FALSE(platform::exists(printer.file));
  EXPECT_EQ(t.dialogs.count(), 0u);
  printer.confirmPrint = true;
  // The folder in this path does not exist, so the PDF cannot be created although both dialogs
  // were confirmed.
  printer.file = folder + "no such folder/manual.pdf";
  guidance.printManual();
  ASSERT_EQ(t.dialogs.count(), 1u);
  EXPECT_EQ(t.dialogs.lastMessage(), "An error occurred while printing the manual.");
}

// The pages chosen in the print dialog are the pages printed.
TEST(ManualPages, TheChosenRangeInTheChosenOrder) {
  struct Case {
    int from, to;
    bool lastFirst;
    std::vector<int> pages;
  };
  // The dialog counts pages from 1 and the result from 0, so 2 to 3 gives {1, 2}. 0 to 0 means all
  // five pages. 4 to 9 is cut at the last page and gives {3, 4}, 6 to 8 lies past the end and
  // gives none, and last first reverses the order.
  const Case cases[] = {
      {0, 0, false, {0, 1, 2, 3, 4}},  {2, 3, false, {1, 2}}, {4, 9, false, {3, 4}},
      {5, 5, false, {4}},              {6, 8, false, {}},     {2, 4, true, {3, 2, 1}},
      {0, 0, true, {4, 3, 2, 1, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(manualPagesToPrint(5, c.from, c.to, c.lastFirst), c.pages)
        << c.from << "-" << c.to << (c.lastFirst ? " last first" : "");
}

TEST_F(GuidanceTest, PrintManualPrintsOnlyThePagesChosen) {
  Guidance guidance(t.services);
  PrintToFile printer;
  guidance.printing().setPrintDialogs(printer);
  const std::string folder = tempFolder();
  printer.file = folder + "all.pdf";
  guidance.printManual();
  std::string pdf;
  ASSERT_TRUE(platform::readFile(printer.file, pdf));
  // The full count is measured rather than written down, because it depends on fonts and the page.
  // The range past the end is built from it.
  const int all = pdfPages(pdf);
  ASSERT_GT(all, 3);
  printer.range = {2, 3};
  printer.file = folder + "two.pdf";
  guidance.printManual();
  ASSERT_TRUE(platform::readFile(printer.file, pdf));
  EXPECT_EQ(pdfPages(pdf), 2);
  EXPECT_EQ(t.dialogs.count(), 0u);
  // A range past the end prints nothing and says why.
  printer.range = {all + 1, all + 5};
  printer.file = folder + "none.pdf";
  guidance.printManual();
  EXPECT_EQ(t.dialogs.lastMessage(), "No page of the manual lies in the chosen range.");
  EXPECT_EQ(t.dialogs.shown().back().explanation, "The manual has " + std::to_string(all) + " pages.");
}

TEST_F(GuidanceTest, QuickStartSavesABlankLineAndTheGuide) {
  QuickStart w(t.state, t.dialogs, t.files);
  const QString text = w.text();
  EXPECT_TRUE(text.startsWith("QUICK START TRIMORA\n"));
  EXPECT_TRUE(text.endsWith("Enjoy Trimora!\n"));
  // The line breaks fix the spacing: one blank line before the introduction, two before each later
  // heading, and one after every heading.
  for (const char* heading : {"\n\nIntroduction\n\n", "\n\n\nOptimizing\n\n", "\n\n\nSmart Handling\n\n",
                              "\n\n\nAdding Another Web Folder\n\n"})
    EXPECT_TRUE(text.contains(heading)) << heading;

  const std::string folder = tempFolder();
  const std::string path = folder + "Quick Start";
  // A file of that name exists beforehand, so the save has to replace its content and not add to
  // it.
  ASSERT_TRUE(platform::writeFileAtomic(path, "older"));
  // The file dialog's answer is queued before the click, because the save asks for it at once.
  t.files.answer({path});
  w.findChild<QPushButton*>("PushButton2")->click();
  std::string saved;
  ASSERT_TRUE(platform::readFile(path, saved));
  EXPECT_EQ(saved, " \n" + text.toStdString());
  EXPECT_EQ(t.files.requests.back().suggestedName, "Quick Start");
  EXPECT_EQ(t.dialogs.count(), 0u);

  // Cancelled: nothing; a file that cannot be made: the notice.
  t.files.answer({});
  w.PushButton2_Action();
  EXPECT_EQ(t.dialogs.count(), 0u);
  t.files.answer({folder + "missing/Quick Start"});
  w.PushButton2_Action();
  EXPECT_EQ(t.dialogs.lastMessage(), "Could not create the text file.");
  platform::removeTree(folder);
}

// Quick Start's Save over a link or a locked file does what the logs'
// save does: a link stays a link and its file gets the guide; a locked
// file is left as it is, and said.
TEST_F(GuidanceTest, QuickStartSavesOverALinkOrALockedFileAsTheLogsSaveDoes) {
  QuickStart w(t.state, t.dialogs, t.files);
  const std::string folder = tempFolder();
  const std::string guide = " \n" + w.text().toStdString();
  struct Case {
    const char* name;
    bool locked;  // else a link to the file
  };
  for (const Case& c : {Case{"link", false}, Case{"locked", true}}) {
    SCOPED_TRACE(c.name);
    // Both ways of saving get the same file setup and the same expectations, so a difference
    // between Quick Start and the log shows up as a failure of one of them.
    for (const bool quickStart : {true, false}) {
      const std::string file = folder + c.name + (quickStart ? "-qs" : "-log") + ".txt";
      // For the link case the user picks the link and the text must arrive in the file behind it;
      // for the locked case the file itself is picked.
      const std::string chosen = c.locked ? file : file + ".link";
      ASSERT_TRUE(platform::writeFileAtomic(file, "older"));
      if (c.locked) ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
      else ASSERT_EQ(::symlink(file.c_str(), chosen.c_str()), 0);
      const std::size_t before = t.dialogs.count();
      bool saved = false;
      if (quickStart) {
        t.files.answer({chosen});
        w.PushButton2_Action();
        // The button's action returns no result, so a save counts as done when no new message has
        // appeared.
        saved = t.dialogs.count() == before;
      } else {
        saved = static_cast<bool>(logs::saveCurrentLog(chosen, guide));
      }
      EXPECT_EQ(saved, !c.locked) << (quickStart ? "Quick Start" : "the log");
      std::string now;
      ASSERT_TRUE(platform::readFile(file, now));
      EXPECT_EQ(now, c.locked ? "older" : guide);
      struct stat st;
      // lstat looks at the chosen name itself and does not follow it. A save that put a new file
      // in the link's place would show up here as a regular file.
      ASSERT_EQ(::lstat(chosen.c_str(), &st), 0);
      EXPECT_EQ(S_ISLNK(st.st_mode), !c.locked);
      // The mask keeps only the permission bits. They must still be 0444, so the save may not
      // unlock the file either.
      if (c.locked) EXPECT_EQ(st.st_mode & 0777, 0444u);
      if (quickStart && c.locked) {
        EXPECT_EQ(t.dialogs.lastMessage(), "Could not create the text file.");
        EXPECT_NE(t.dialogs.shown().back().explanation.find("locked"), std::string::npos);
      }
    }
  }
  platform::removeTree(folder);
}

TEST_F(GuidanceTest, QuestionsAndAnswersBoldOnlyTheirLabelWords) {
  QuestionsAnswers w;
  const QTextDocument& doc = *w.textField()->document();
  const auto bold = [](const QTextCharFormat& f) { return f.fontWeight() == QFont::Bold; };
  // The colon after each label is plain: the text starts with "Question:" while the bold run is
  // only "Question".
  EXPECT_EQ(runsOf(doc, bold),
            (QStringList{"Question", "Answer", "Question", "Answer", "Question", "Answer"}));
  EXPECT_TRUE(doc.toPlainText().startsWith("Question:\n"));
  // The cursor stands at the start, so the window opens at the first question and not at the end
  // of the filled-in text.
  EXPECT_EQ(w.textField()->textCursor().position(), 0);
  EXPECT_TRUE(w.textField()->isReadOnly());
}

// --- About ---

TEST_F(GuidanceTest, AboutShowsTheVersionAndSendsAnEncodedSubject) {
  // The name holds characters that have a meaning in a link, so an unencoded subject would be cut
  // or split at them.
  t.state.theUserName = "j&d?x=1";
  // Made with new because the window deletes itself once a link is used; the QPointer shows when
  // that has happened.
  QPointer<AboutTMR> w = new AboutTMR(t.state, t.dialogs, t.desktop);
  w->show();
  EXPECT_TRUE(w->findChild<QLabel*>("VersionType")->text().startsWith("Version 5.13\n"));
  w->MailField_MouseUp();
  ASSERT_EQ(t.desktop.opened.size(), 1u);
  const std::string& link = t.desktop.opened[0];
  // rfind with position 0 can match only at the very start, so this tests how the link begins.
  EXPECT_EQ(link.rfind(std::string("mailto:") + AboutTMR::kInfoAddress + "?subject=Info%20TMR%205.13%20", 0), 0u)
      << link;
  // The name goes in between angle brackets: <j&d?x=1> is encoded as %3C j %26 d %3F x %3D 1 %3E,
  // without the spaces.
  EXPECT_NE(link.find("%3Cj%26d%3Fx%3D1%3E"), std::string::npos) << link;
  // A bare & would start another field of the mailto link and end the subject there.
  EXPECT_EQ(link.find('&'), std::string::npos);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull()) << "a link closes the window";
}

TEST_F(GuidanceTest, AboutLegalViewIgnoresLinksAndGivesWayOnActivation) {
  AboutTMR w(t.state, t.dialogs, t.desktop);
  w.show();
  // Activation ends the legal view, so the window's first activation has to be over before the
  // button is clicked.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  auto* more = w.findChild<QPushButton*>("MoreButton");
  auto* separator = w.findChild<QWidget*>("Separator1");
  EXPECT_EQ(more->text(), "Le&gal Stuff");
  EXPECT_TRUE(separator->isVisible());
  more->click();
  EXPECT_TRUE(w.legalViewShown());
  EXPECT_EQ(more->text(), "&Go Back");
  EXPECT_FALSE(separator->isVisible());
  EXPECT_TRUE(w.findChild<QPlainTextEdit*>("MoreInfo")->toPlainText().contains("MIT License"));
  // In the legal view a link neither opens anything nor closes the window, unlike in the normal
  // view.
  w.MailField_MouseUp();
  w.URLField_MouseUp();
  EXPECT_TRUE(t.desktop.opened.empty());
  EXPECT_TRUE(w.isVisible());

  // Another window comes to the front, then this one again.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  // Losing the front place changes nothing yet; the view is dropped only when the window becomes
  // active again.
  EXPECT_TRUE(w.legalViewShown());
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  EXPECT_FALSE(w.legalViewShown());
  EXPECT_EQ(more->text(), "Le&gal Stuff");
  EXPECT_TRUE(separator->isVisible());

  w.URLField_MouseUp();
  EXPECT_EQ(t.desktop.opened, std::vector<std::string>{std::string(AboutTMR::kWebsite) + "/"});
}

// --- The PNG-level advice ---

class PngAdviceTest : public GuidanceTest {
 protected:
  // The Select/Start run, recorded by the test job runner.
  StartRunWith startRun() {
    // The change of settings is handed on to the job and not carried out here, so it acts on the
    // settings snapshot the job gets. The closure keeps this fixture's pointer and must not
    // outlive the test.
    return [this](std::function<void(Settings&)> adjust) {
      return t.jobs.start({.name = "optimize run", .adjustSnapshot = std::move(adjust)});
    };
  }
};

TEST_F(PngAdviceTest, ShowsThePercentOnceInPlaceOfItsPlaceholder) {
  const QString text = PNGlevel::adviceText(23);
  EXPECT_TRUE(text.contains("savings percentage for bytes is 23.\n          "));
  // Case is ignored so that a placeholder left in other spelling is caught too.
  EXPECT_FALSE(text.contains("totalWebPerc", Qt::CaseInsensitive));
  EXPECT_TRUE(PNGlevel::adviceText(-4).contains("is -4."));
}

TEST_F(PngAdviceTest, CancelStartsNothingAndIsNotOfferedAgain) {
  t.settings.set("PNGcompressionLevel", 1LL);
  // Set up before the offer, which does not return until the dialog has been answered.
  clickInModal("PNGlevel", "PushButton2");
  offerPngLevel(t.state, nullptr, 23, startRun());
  EXPECT_TRUE(t.jobs.started.empty());
  // The answer is kept in the preferences as the text "false", and declining stores it just as
  // trying does.
  EXPECT_EQ(t.state.AppPrefs.readItem("Starting Up", "LevelMessage"), "false");
  EXPECT_EQ(t.settings.getInt("PNGcompressionLevel"), 1);
}

TEST_F(PngAdviceTest, TryItRunsOnceAtLevelThreeAndLeavesTheLiveLevel) {
  t.settings.set("PNGcompressionLevel", 1LL);
  clickInModal("PNGlevel", "PushButton1");
  offerPngLevel(t.state, nullptr, 23, startRun());
  ASSERT_EQ(t.jobs.started, std::vector<std::string>{"optimize run"});
  EXPECT_EQ(t.settings.getInt("PNGcompressionLevel"), 1) << "the live level";
  // The recorded start does not run by itself; the snapshot is looked at after the job has been
  // run.
  t.jobs.runNext();
  // The live setting stays at 1 while the run sees 2, so the trial needs no restoring afterwards.
  // The setting holds 2 for what the test's name calls level three.
  EXPECT_EQ(t.jobs.lastSnapshot.getInt("PNGcompressionLevel"), 2) << "the run's own snapshot";
  EXPECT_EQ(t.state.AppPrefs.readItem("Starting Up", "LevelMessage"), "false");

  // A run that cannot start leaves nothing behind either.
  t.jobs.refuseNext = true;
  clickInModal("PNGlevel", "PushButton1");
  offerPngLevel(t.state, nullptr, 23, startRun());
  // Still only the first run: the refused one is not recorded as started, and the live level is
  // again unchanged.
  EXPECT_EQ(t.jobs.started.size(), 1u);
  EXPECT_EQ(t.settings.getInt("PNGcompressionLevel"), 1);
}

}  // namespace
}  // namespace trimora::ui
