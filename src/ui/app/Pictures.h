#pragma once
// The program's own pictures and cursor. Each is made on its first use and
// the same object is returned for the rest of the run; all are released
// when the application object goes.

class QCursor;
class QPixmap;

namespace trimora::ui {

const QPixmap& resizebox();     // the resize grip of windows without a frame grip
const QPixmap& TMRicon();       // the application icon shown in notices and About
const QPixmap& TmrProHeader();  // the header picture of the first-run guide
const QCursor& CMcursrsc();     // shown over the web-folder menu: it has a context menu

}  // namespace trimora::ui
