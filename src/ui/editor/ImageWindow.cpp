/*
 * Shows one picture at a time in a window sized to fit it and the screen. showImage reads and
 * decodes the file first and touches the window only once both have worked, so a failure leaves
 * the former picture in place. Closing by button, Escape or close event stores the position in the
 * application state, hides the window and drops the picture; the object itself stays and serves
 * the next showImage, which reads that position back.
 */
#include "ui/editor/ImageWindow.h"

#include <cerrno>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QScrollArea>
#include <QVBoxLayout>

#include "editor/WindowPlacing.h"
#include "platform/Files.h"
#include "ui/editor/ViewerStrip.h"

namespace trimora::ui {

// Null means that no widget has the focus. Descendants count because the scroll area keeps the
// picture inside its viewport.
bool ImageWindow::viewerHasFocus(const QWidget* focus) const {
  return focus && (focus == ImageViewer || ImageViewer->isAncestorOf(focus));
}

void ImageWindow::viewerEdit(const QString& item) {
  // The picture is all there is to select: Cut and Copy copy it, and it
  // stays shown.
  if (item == QLatin1String("EditCut") || item == QLatin1String("EditCopy"))
    QApplication::clipboard()->setPixmap(picture->pixmap());
}

ImageWindow::ImageWindow(UiServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window), services_(services) {
  setObjectName("ImageWindow");
  setWindowTitle("Image Viewer");
  // No close button is asked for in the title bar; the strip's button and Escape do that work.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint);
  setFixedSize(500, 350);

  ImageViewer = new QScrollArea(this);
  ImageViewer->setObjectName("ImageViewer");
  ImageViewer->setFrameShape(QFrame::NoFrame);
  ImageViewer->setAlignment(Qt::AlignCenter);
  ImageViewer->setFocusPolicy(Qt::StrongFocus);  // the picture takes Copy and Select All
  // Made without a parent because setWidget below hands it to the scroll area, which then owns it.
  picture = new QLabel;
  picture->setObjectName("picture");
  ImageViewer->setWidget(picture);
  const ViewerStrip strip = makeViewerStrip(this, "ImageName");
  strip_ = strip.strip;
  // The strip grows beyond its design height when its contents need more. Fixing the height also
  // sets the minimum height that showImage counts on.
  strip_->setFixedHeight(std::max(editor::kImageStripHeight, strip_->sizeHint().height()));
  ImageName = strip.path;
  HelpButton = strip.help;
  PushButton1 = strip.close;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ImageViewer, 1);
  layout->addWidget(strip_);
  services_.actions.addMainMenuBar(this);

  connect(PushButton1, &QPushButton::clicked, this, &ImageWindow::PushButton1_Action);
  // Escape closes the viewer as its Close button does.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, PushButton1,
          &QPushButton::click);
  connect(HelpButton, &QPushButton::clicked, this, &ImageWindow::HelpButton_Action);
}

// Works on a copy of the geometry, which is applied only near the end. trouble may be null; its
// first value is true when the file is absent or no plain file, and false when it was read but
// could not be decoded.
bool ImageWindow::showImage(const std::string& path, const QString& label, Trouble* trouble) {
  QRect g = geometry();
  const AppState& app = services_.state;
  const auto place = editor::storedViewerPlace(app.iViewerLeft, app.iViewerTop);
  if (place) g.moveTopLeft({place->left, place->top});

  // Read by the program's own reader, which waits on nothing that is no
  // plain file (a named pipe of that name, a device).
  std::string bytes;
  if (const platform::FileResult read = platform::readFile(path, bytes); !read) {
    if (trouble) *trouble = {read.code == ENOENT || read.notPlain, QString::fromStdString(read.error)};
    return false;
  }
  QByteArray data = QByteArray::fromStdString(bytes);
  // QBuffer refers to data without copying it, so data is declared first and outlives both the
  // buffer and the reader.
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  // The kind is told by the content, whatever the name's extension says.
  QImageReader reader(&buffer);
  // Applies the orientation stored in the picture, so width and height below are those shown: a
  // 4000 by 3000 photo marked as turned by 90 degrees comes out as 3000 by 4000.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) {
    if (trouble) *trouble = {false, reader.errorString()};
    return false;
  }
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  // The window's bars: the menu bar above the picture, the strip below.
  const QWidget* menuBar = layout()->menuBar();
  const int bars = strip_->minimumHeight() + (menuBar ? menuBar->sizeHint().height() : 0);
  const editor::Size size = editor::imageWindowSize(image.width(), image.height(), bars,
                                                    available.width(), available.height());
  g.setSize({size.width, size.height});
  // Centred only when no place is stored and no picture has been shown before; later pictures keep
  // the window where it is. The size is set first, because moveCenter works from it.
  if (!place && !placed_ && screen) g.moveCenter(available.center());
  placed_ = true;
  // The fixed size of the previous picture would still bind setGeometry, so it is replaced first.
  setFixedSize(g.size());
  setGeometry(g);
  ImageName->setText(label);
  picture->setPixmap(QPixmap::fromImage(image));
  // The scroll area does not resize its widget by itself, so the label is given the full picture
  // size; a picture larger than the window can then be scrolled.
  picture->resize(image.size());
  show();
  raise();
  activateWindow();
  return true;
}

// The place is taken before hiding and kept in the state showImage reads. Clearing the label
// releases the picture while the window waits unseen.
void ImageWindow::PushButton1_Action() {
  const QRect g = geometry();
  services_.state.iViewerLeft = g.x();
  services_.state.iViewerTop = g.y();
  hide();
  picture->clear();
}

void ImageWindow::closeEvent(QCloseEvent* event) {
  // Refusing the event keeps Qt from closing the window itself; the button's action hides it and
  // stores its place, as for every other way of closing.
  event->ignore();
  PushButton1_Action();
}

// Since "Cancel" is the action button, a true answer from Confirm leaves the program running, and
// false leads to quitProgram.
void ImageWindow::HelpButton_Action() {
  bool noThird = false;
  // Its action button is "Cancel"; the dialog's cancel button is "Quit".
  if (!ConfirmModule::Confirm(services_.dialogs, noThird,
                              "If the image did not load in the Image Viewer or if it is displayed "
                              "off center, a restart of Trimora will help. Do you want to quit now?",
                              "Sorry for this inconvenience. In a later version of Trimora this "
                              "issue may be resolved.",
                              "Cancel", "Quit", static_cast<int>(DialogIcon::Caution),
                              SafeChoice::Action))
    quitProgram(services_.actions);
}

}  // namespace trimora::ui
