/*
 * Prints the manual in two stages: a page setup, whose accepted layout is remembered for the next
 * time, then the print dialog and the painting. The text is laid out as one tall document cut into
 * pages exactly as high as the print block, so a page is painted by shifting the document up and
 * clipping to one block height. Sizes are worked out in points and turned into printer pixels
 * before layout.
 */
#include "ui/guidance/ManualPrinting.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include <algorithm>
#include <string>

#include "app/Dialogs.h"
#include "ui/guidance/GuidanceTexts.h"

namespace trimora::ui {

namespace {
constexpr qreal kMargin = 36;                 // left and top, in points
constexpr qreal kBlockLess = 48;              // of the page less its margin, each way
constexpr QSizeF kDefaultPage{540, 648};      // without a page setup
constexpr qreal kManualPointSize = 12;
}  // namespace

bool QtPrintDialogs::pageSetup(QPrinter& printer, QWidget* parent) {
  QPageSetupDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

bool QtPrintDialogs::print(QPrinter& printer, QWidget* parent) {
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("Print Manual"));
  return dialog.exec() == QDialog::Accepted;
}

// Without a printable size the block is 540 - 48 = 492 by 648 - 48 = 600 points. A printable area
// of 536 by 784 first loses 36 each way, then 48, which leaves 452 by 700.
QRectF manualPrintBlock(const std::optional<QSizeF>& printablePoints) {
  const QSizeF page = printablePoints ? *printablePoints - QSizeF(kMargin, kMargin) : kDefaultPage;
  return {kMargin, kMargin, page.width() - kBlockLess, page.height() - kBlockLess};
}

// Takes page numbers from 1 and returns indexes from 0. Both ends at 0 or less mean the whole
// manual; an open end runs to the last page. With 5 pages, 2 to 9 gives 1, 2, 3, 4, and 7 to 9
// gives an empty list.
std::vector<int> manualPagesToPrint(int pageCount, int from, int to, bool lastFirst) {
  const bool all = from <= 0 && to <= 0;
  const int first = all ? 1 : std::max(from, 1);
  const int last = all || to <= 0 ? pageCount : std::min(to, pageCount);
  std::vector<int> pages;
  for (int page = first; page <= last; ++page) pages.push_back(page - 1);
  if (lastFirst) std::reverse(pages.begin(), pages.end());
  return pages;
}

void layOutInPages(QTextDocument& doc, QPaintDevice& device, const QSizeF& blockPixels) {
  // Makes the layout measure fonts at the printer's resolution; with screen metrics the text would
  // not fit a block given in printer pixels.
  doc.documentLayout()->setPaintDevice(&device);
  // A document has a margin of its own by default, which would shrink the text area inside the
  // block.
  doc.setDocumentMargin(0);
  doc.setPageSize(blockPixels);
}

void paintPage(QTextDocument& doc, QPainter& painter, const QRectF& blockPixels, int page) {
  const qreal top = page * blockPixels.height();
  painter.save();
  // With blocks 1000 pixels high, page 2 starts at 2000 in the document, so everything moves up by
  // 2000. The clip is set after this shift and is therefore in document coordinates; it keeps
  // neighbouring pages out. save and restore stop the shifts from adding up over the pages.
  painter.translate(blockPixels.left(), blockPixels.top() - top);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = QRectF(0, top, blockPixels.width(), blockPixels.height());
  painter.setClipRect(context.clip);
  doc.documentLayout()->draw(&painter, context);
  painter.restore();
}

void ManualPrinting::printManual(QWidget* parent) {
  QPrinter setup(QPrinter::HighResolution);
  if (!setup.isValid()) {
    MessageModule::Message(dialogs_, "Could not print the manual.", "", "",
                           static_cast<int>(DialogIcon::Caution));
    return;
  }
  // Starts the dialog from the layout accepted last time.
  if (pageSetup_) setup.setPageLayout(*pageSetup_);
  // Cancelled: nothing printed, the earlier page setup kept.
  if (!printDialogs_->pageSetup(setup, parent)) return;
  pageSetup_ = setup.pageLayout();
  PrintManual(parent);
}

void ManualPrinting::PrintManual(QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  const bool hasSetup = pageSetup_ && pageSetup_->isValid();
  if (hasSetup) printer.setPageLayout(*pageSetup_);
  if (!printDialogs_->print(printer, parent)) return;

  // The page as the printer has it now: the print dialog may have changed it.
  std::optional<QSizeF> printable;
  // Stays empty without a page setup, which makes manualPrintBlock use its default page.
  if (hasSetup) printable = printer.pageLayout().paintRect(QPageLayout::Point).size();
  const QRectF points = manualPrintBlock(printable);
  // A point is 1/72 inch: at 600 dots per inch, the 36 point margin becomes 300 pixels.
  const qreal pixelsPerPoint = printer.resolution() / 72.0;
  const QRectF block(points.topLeft() * pixelsPerPoint, points.size() * pixelsPerPoint);

  // The manual as its window shows it, in the program's font at 12 points.
  std::unique_ptr<QTextDocument> manual = manualDocument();
  QFont font = QApplication::font();
  font.setPointSizeF(kManualPointSize);
  // Must come before the pages are laid out and counted, since the font decides where they break.
  manual->setDefaultFont(font);
  layOutInPages(*manual, printer, block.size());

  // The pages the user chose in the print dialog, in the order chosen.
  const bool range = printer.printRange() == QPrinter::PageRange;
  // Anything but a page range passes 0 and 0, which selects all pages.
  const std::vector<int> pages =
      manualPagesToPrint(manual->pageCount(), range ? printer.fromPage() : 0,
                         range ? printer.toPage() : 0,
                         printer.pageOrder() == QPrinter::LastPageFirst);
  if (pages.empty()) {
    MessageModule::Message(dialogs_, "No page of the manual lies in the chosen range.",
                           "The manual has " + std::to_string(manual->pageCount()) + " pages.", "",
                           static_cast<int>(DialogIcon::Caution));
    return;
  }
  QPainter painter;
  bool ok = painter.begin(&printer);
  for (std::size_t i = 0; ok && i < pages.size(); ++i) {
    // The printer already stands on its first page after begin, so a new one is asked for only
    // between pages. The first failure ends the loop.
    if (i > 0) ok = printer.newPage();
    if (ok) paintPage(*manual, painter, block, pages[i]);
  }
  // end() is called first in the expression so that it runs even after a failure; `ok` stays false
  // if it was false before.
  if (painter.isActive()) ok = painter.end() && ok;
  if (!ok || printer.printerState() == QPrinter::Error)
    MessageModule::Message(dialogs_, "An error occurred while printing the manual.", "", "",
                           static_cast<int>(DialogIcon::Stop));
}

}  // namespace trimora::ui
