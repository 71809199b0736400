// How the code editor's field takes a large page: a 10 MB page of short
// lines and a 10 MB page of one line (as an optimized page often is).
// Prints the time until the first part shows, until the whole page is in,
// the longest the event loop waited meanwhile, one key typed afterwards,
// and one search over the whole text.
//
//   editor_bench [MEGABYTES]     (QT_QPA_PLATFORM=offscreen without a display)

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "ui/editor/CodeEditField.h"

namespace {

QString page(qsizetype size, bool oneLine) {
  const QString line = QStringLiteral("<tr><td class=\"name\">Some text of a page</td><td>42</td></tr>");
  QString out;
  out.reserve(size + line.size() + 1);
  while (out.size() < size) {
    out += line;
    if (!oneLine) out += u'\n';
  }
  return out;
}

void run(QApplication& app, const char* what, const QString& text) {
  trimora::ui::CodeEditField field;
  field.resize(480, 320);
  field.show();
  app.processEvents();

  qint64 longest = 0;
  QElapsedTimer sinceTick;
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    longest = std::max(longest, sinceTick.elapsed());
    sinceTick.restart();
  });
  QElapsedTimer clock;
  clock.start();
  field.setPageText(text);
  const qint64 first = clock.elapsed();
  sinceTick.start();
  ticks.start(1);
  QObject::connect(&field, &trimora::ui::CodeEditField::loaded, &app, &QApplication::quit);
  if (field.isLoading()) app.exec();
  const qint64 total = clock.elapsed();
  ticks.stop();

  clock.restart();
  QTextCursor c = field.textCursor();
  c.setPosition(field.document()->characterCount() / 2);
  field.setTextCursor(c);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QApplication::sendEvent(&field, &key);
  app.processEvents();
  const qint64 typed = clock.elapsed();

  clock.restart();
  const qsizetype hit = field.pageText().indexOf(QStringLiteral("NOT THERE"), 0, Qt::CaseInsensitive);
  const qint64 search = clock.elapsed();
  std::printf("%-9s %5.1f MB  first part %5lld ms  all in %6lld ms  longest wait %4lld ms  "
              "key %4lld ms  search %4lld ms%s\n",
              what, text.size() / 1e6, first, total, std::max(longest, first), typed, search,
              hit >= 0 ? " (found)" : "");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const double mb = argc > 1 ? std::atof(argv[1]) : 10;
  const auto size = static_cast<qsizetype>(mb * 1e6);
  run(app, "lines", page(size, false));
  run(app, "one line", page(size, true));
}
