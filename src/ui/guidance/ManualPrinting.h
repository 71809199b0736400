#pragma once
// Printing the manual: the page setup (kept while the program runs), the
// print dialog, and the manual laid out in one block per page, 36 points
// in from the left and the top of the printable area. Without a page setup
// the page is taken as 540 x 648 points, so the block is 492 x 600; with
// one it is the printable size less 84 points each way.
//
// The dialogs go through PrintDialogs: the program's asks with Qt's page
// setup and print dialogs, tests with a double that answers at once.

#include <QPageLayout>
#include <QRectF>

#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;
class QPrinter;
class QTextDocument;
class QWidget;

namespace trimora {
class Dialogs;
}

namespace trimora::ui {

class PrintDialogs {
 public:
  virtual ~PrintDialogs() = default;
  // Each shows its dialog for printer; true when the user confirmed.
  virtual bool pageSetup(QPrinter& printer, QWidget* parent) = 0;
  virtual bool print(QPrinter& printer, QWidget* parent) = 0;
};

class QtPrintDialogs : public PrintDialogs {
 public:
  bool pageSetup(QPrinter& printer, QWidget* parent) override;
  bool print(QPrinter& printer, QWidget* parent) override;
};

// The block of each page, in points from the printable area's top left;
// no size: no page setup.
QRectF manualPrintBlock(const std::optional<QSizeF>& printablePoints);

// The pages of a manual of pageCount pages that a print of the chosen
// range prints, numbered from 0, in the order they are printed: from and
// to as the print dialog gives them (from 1; 0 and 0 for all pages), a
// range beyond the end cut at the last page.
std::vector<int> manualPagesToPrint(int pageCount, int from, int to, bool lastFirst);

// Lays doc out in pages of the block's size on device (block in the
// device's pixels), and paints one page with the block at its place.
void layOutInPages(QTextDocument& doc, QPaintDevice& device, const QSizeF& blockPixels);
void paintPage(QTextDocument& doc, QPainter& painter, const QRectF& blockPixels, int page);

class ManualPrinting {
 public:
  ManualPrinting(Dialogs& dialogs, PrintDialogs& printDialogs)
      : dialogs_(dialogs), printDialogs_(&printDialogs) {}
  void setPrintDialogs(PrintDialogs& printDialogs) { printDialogs_ = &printDialogs; }

  // "Print Manual...": the page setup, then the print dialog and the pages.
  void printManual(QWidget* parent);
  // The page layout last confirmed in the page setup.
  const std::optional<QPageLayout>& pageSetup() const { return pageSetup_; }

 private:
  void PrintManual(QWidget* parent);

  Dialogs& dialogs_;
  PrintDialogs* printDialogs_;
  std::optional<QPageLayout> pageSetup_;
};

}  // namespace trimora::ui
