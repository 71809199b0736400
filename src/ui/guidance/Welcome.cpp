/*
 * Leads a first-time user through five pages and then starts the main window with the choices
 * made. setPage is the one place that switches pages; it takes button states and captions from the
 * wizard:: rules and refits the window. NextButton_Action and BackButton_Action do the work of
 * leaving a page, storing or undoing choices in services_.state, the web folder menu and the
 * wizard's own strings. Preference writing is held off through DontWritePrefs from showWizard
 * until Finish, which closes the wizard before it hands over to StartupPart.
 */
#include "ui/guidance/Welcome.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "app/Dialogs.h"
#include "duplicate/DuplicateJob.h"
#include "platform/Files.h"
#include "settings/SmartHandling.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/Fonts.h"
#include "ui/app/Pictures.h"
#include "ui/app/ScreenFit.h"
#include "ui/app/ScrollToFit.h"
#include "ui/app/UiServices.h"
#include "ui/guidance/GuidanceTexts.h"
#include "ui/app/FolderChooser.h"
#include "ui/app/Keyboard.h"
#include "ui/main/AddWebFolderPart.h"
#include "ui/main/FunctionScopePart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/StartupPart.h"
#include "ui/main/WebFolderMenuPart.h"
#include "webfolders/WebFolderChoice.h"

namespace trimora::ui {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The header band: the program's header picture, its middle rows, the
// band's remainder in the picture's last colour.
class Header : public QWidget {
 public:
  explicit Header(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Canvas1"));
    setFixedHeight(36);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QPixmap& picture = TmrProHeader();
    QPainter g(this);
    // Centres the band on the picture's height: a picture 60 high in this 36 high band gives 12,
    // so rows 12 to 47 show. A picture lower than the band would give a negative start, which max
    // turns into 0.
    const int top = std::max(0, (picture.height() - height()) / 2);
    const QImage image = picture.toImage();
    // Samples the rightmost pixel at half height and fills the whole band with it. The fill has to
    // come first, since the picture is drawn over it from the left edge.
    g.fillRect(rect(), image.pixelColor(image.width() - 1, image.height() / 2));
    g.drawPixmap(QPoint(0, 0), picture, QRect(0, top, picture.width(), height()));
  }
};

// Word wrap makes the label's height depend on its width, which is why fitToPages asks for
// heightForWidth. A sizeChange of 0 leaves the font alone.
QLabel* text(QWidget* parent, const char* name, const QString& content, double sizeChange = 0) {
  auto* l = new QLabel(content, parent);
  l->setObjectName(QString::fromLatin1(name));
  // Paths and names are shown as they are ("<b>site" is a folder's name).
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (sizeChange != 0) changeFontSize(l, sizeChange);
  return l;
}

// A path or summary in the design's dark blue, one size smaller; the user
// may select and copy it.
QLabel* pathText(QWidget* parent, const char* name) {
  QLabel* l = text(parent, name, QString(), -1);
  setTextColour(l, QColor(0, 0, 127));
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// Puts the widgets one below the other on a new page and appends it to the stack. The stack holds
// the scroll area around the page, while the caller gets the inner page back and can still add to
// its layout. fitToPages casts each stack entry to QScrollArea, so pages must be added through
// here.
QWidget* addPage(QStackedWidget* panel, std::initializer_list<QWidget*> content, bool stretchLast = false) {
  auto* w = new QWidget(panel);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  for (QWidget* c : content) {
    // The callers create these widgets as children of the wizard window; from here on the page
    // owns them.
    c->setParent(w);
    layout->addWidget(c);
  }
  // The stretch takes up spare height, keeping the content at the top with its natural size.
  if (!stretchLast) layout->addStretch(1);
  // A page taller than the screen leaves room for the buttons: it scrolls.
  panel->addWidget(scrolled(w));
  return w;
}

}  // namespace

// The pages are added in the order of their numbers, because setPage uses the number directly as
// the stack's index. A page put in between shifts the later ones, and the wizard:: page constants
// have to match.
Welcome::Welcome(UiServices& services, MainWindow& main, std::function<void()> openQuickStart,
                 QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      services_(services),
      main_(main),
      openQuickStart_(std::move(openQuickStart)) {
  setObjectName(QStringLiteral("Welcome"));
  setWindowTitle(QStringLiteral("Welcome to Trimora!"));
  setAttribute(Qt::WA_DeleteOnClose);

  auto* header = new Header(this);
  Attention_ = new QLabel(qs(wizard::stepLine(0)), this);
  Attention_->setObjectName(QStringLiteral("Attention"));
  Attention_->setAlignment(Qt::AlignCenter);
  {
    QFont f = Attention_->font();
    f.setBold(true);
    Attention_->setFont(f);
    setTextColour(Attention_, QColor(0, 0, 127));
  }

  PagePanel1_ = new QStackedWidget(this);
  PagePanel1_->setObjectName(QStringLiteral("PagePanel1"));

  // Page 0: the introduction.
  addPage(PagePanel1_, {text(this, "Intro1", guidanceText(QStringLiteral("welcome-intro.txt")).trimmed())});

  // Page 1: the chosen web folder.
  ChosenWebFolder_ = pathText(this, "ChosenWebFolder");
  addPage(PagePanel1_,
       {text(this, "Intro2", QStringLiteral("You have selected this web folder:  (Go back if you made a mistake)")),
        ChosenWebFolder_,
        text(this, "Intro2Text", guidanceText(QStringLiteral("welcome-webfolder.txt")).trimmed())});

  // Page 2: the output path.
  ChosenOutputFolder_ = pathText(this, "ChosenOutputFolder");
  addPage(PagePanel1_,
       {text(this, "Intro3",
             QStringLiteral("The optimizer output path is:  (Go back if you prefer a different location)")),
        ChosenOutputFolder_,
        text(this, "Intro3Text", guidanceText(QStringLiteral("welcome-output.txt")).trimmed())});

  // Page 3: the connection method.
  RadioButton1_ = new QRadioButton(QStringLiteral("&Permanent connection (Cable/ADSL/VDSL/T1/T3)"), this);
  RadioButton1_->setObjectName(QStringLiteral("RadioButton1"));
  RadioButton2_ = new QRadioButton(QStringLiteral("&Dialup connection (56K modem/128K ISDN modem)"), this);
  RadioButton2_->setObjectName(QStringLiteral("RadioButton2"));
  RadioButton3_ = new QRadioButton(QStringLiteral("N&one"), this);
  RadioButton3_->setObjectName(QStringLiteral("RadioButton3"));
  connection_ = new QButtonGroup(this);
  // The enum values serve as button ids: idClicked hands them to connectionChosen, which casts
  // them back. They must not be negative, since NextButton_Action reads a negative checkedId() as
  // no choice.
  connection_->addButton(RadioButton1_, static_cast<int>(wizard::Connection::Permanent));
  connection_->addButton(RadioButton2_, static_cast<int>(wizard::Connection::Dialup));
  connection_->addButton(RadioButton3_, static_cast<int>(wizard::Connection::None));
  StaticText4_ = text(this, "StaticText4",
                      qs(wizard::kNoAutomaticDialing) +
                          QStringLiteral("\nYou should have made an Internet connection yourself "
                                         "before checking for updates."));
  setTextColour(StaticText4_, QColor(51, 51, 51));
  // Hidden until connectionChosen finds that the chosen method calls for the note.
  StaticText4_->hide();
  {
    auto* choices = new QWidget(this);
    auto* grid = new QVBoxLayout(choices);
    grid->setContentsMargins(60, 0, 0, 0);
    grid->setSpacing(6);
    grid->addWidget(RadioButton1_);
    grid->addWidget(RadioButton2_);
    grid->addWidget(RadioButton3_);
    grid->addSpacing(10);
    auto* note = new QHBoxLayout;
    note->setContentsMargins(20, 0, 0, 0);
    note->addWidget(StaticText4_);
    grid->addLayout(note);
    addPage(PagePanel1_, {text(this, "Intro4", QStringLiteral("Select your Internet connection method:")),
                       choices});
  }

  // Page 4: the summary.
  Settings_ = pathText(this, "Settings");
  ExitWizard_ = text(this, "ExitWizard", QString(), 1);
  auto* note = text(this, "Note",
                    QStringLiteral("All settings from this wizard can be changed from within the application."),
                    -1);
  note->setAlignment(Qt::AlignCenter);
  setTextColour(note, QColor(50, 50, 50));
  {
    QWidget* summary = addPage(PagePanel1_,
                            {text(this, "Intro5",
                                  QStringLiteral("You have successfully configured Trimora.\n\n"
                                                 "These are your settings:")),
                             Settings_, ExitWizard_},
                            false);
    // addPage has already ended the page with a stretch, so a widget added now lands below it, at
    // the bottom of the page.
    summary->layout()->addWidget(note);
  }

  // The buttons under the line.
  auto* line = new QFrame(this);
  line->setObjectName(QStringLiteral("Separator1"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  QuitButton_ = button(this, "QuitButton", QStringLiteral("Quit"));
  BrowseButton_ = button(this, "BrowseButton", QStringLiteral("&Browse..."));
  BackButton_ = button(this, "BackButton", QStringLiteral("&Go Back"));
  NextButton_ = button(this, "NextButton", QStringLiteral("&Next"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(QuitButton_);
  buttons->addStretch(1);
  buttons->addWidget(BrowseButton_);
  buttons->addSpacing(12);
  buttons->addWidget(BackButton_);
  buttons->addWidget(NextButton_);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(40, 0, 40, 12);
  body->setSpacing(10);
  body->addWidget(PagePanel1_, 1);
  body->addWidget(line);
  body->addLayout(buttons);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(services_.actions.buildMenuBar(MenuBarKind::Main, this));
  layout->addWidget(header);
  layout->addSpacing(10);
  {
    // The heading keeps a margin at each side in any font: the window is
    // as wide as it needs.
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(20, 0, 20, 0);
    heading->addWidget(Attention_);
    layout->addLayout(heading);
  }
  layout->addSpacing(8);
  layout->addLayout(body, 1);

  // Return presses Next, the default button, unless a focused button
  // takes it for itself; Escape does what a close does.
  returnPresses(this, NextButton_);
  // A plain QWidget, unlike a QDialog, has no Escape handling of its own. The close ends up in
  // closeEvent, which decides what it means.
  connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);
  ChosenWebFolder_->setAccessibleName(QStringLiteral("Web folder"));
  ChosenOutputFolder_->setAccessibleName(QStringLiteral("Output path"));
  Settings_->setAccessibleName(QStringLiteral("These are your settings"));

  connect(QuitButton_, &QPushButton::clicked, this, &Welcome::QuitButton_Action);
  connect(BackButton_, &QPushButton::clicked, this, &Welcome::BackButton_Action);
  connect(NextButton_, &QPushButton::clicked, this, &Welcome::NextButton_Action);
  connect(BrowseButton_, &QPushButton::clicked, this, &Welcome::BrowseButton_Action);
  connect(connection_, &QButtonGroup::idClicked, this, &Welcome::connectionChosen);

  services_.actions.registerWindow(this, FrontWindow::Welcome);
  keyboardWalk(this);
  // The menu's Quit is the wizard's Quit while the wizard is in front.
  services_.actions.setHandler("FileQuit", [this] { QuitButton_Action(); }, this);
  // The design's 509, or more where the content needs it: a hint of 560 gives 560. The width is
  // settled before setPage, because fitToPages measures the wrapped texts at the width the pages
  // have.
  setFixedWidth(std::max(kDesignWidth, minimumSizeHint().width()));
  setPage(0);
}

// Pairs with registerWindow in the constructor, as the services outlive this window.
Welcome::~Welcome() { services_.actions.forget(this); }

// The flags are set before the window appears, and the menu refresh comes last so that it runs
// with WelcomeVisible already true.
void Welcome::showWizard() {
  services_.state.WelcomeVisible = true;
  // However the program ends while the wizard shows (Quit, the menu, a
  // logout), nothing of a half configuration reaches the preferences file.
  main_.state().DontWritePrefs = true;
  setPage(0);
  show();
  raise();
  activateWindow();
  services_.actions.refresh();
}

int Welcome::page() const { return PagePanel1_->currentIndex(); }

// Callers that change a page's text do so before coming here where they can, so that the closing
// fitToPages measures the new text. The Quit state set here also governs closeEvent, which ignores
// a close while the button is disabled.
void Welcome::setPage(int value) {
  PagePanel1_->setCurrentIndex(value);
  const wizard::PageControls c = wizard::pageControls(value);
  Attention_->setText(qs(wizard::stepLine(value)));
  BackButton_->setEnabled(c.backEnabled);
  BrowseButton_->setVisible(c.browseShown);
  NextButton_->setText(qs(c.nextCaption));
  QuitButton_->setEnabled(c.quitEnabled);
  fitToPages();
}

void Welcome::fitToPages() {
  // The design's height, or what the pages need with the texts they hold
  // now, in the desktop's font; on a screen too short for that, the
  // screen's room, where a page too tall for it scrolls.
  layout()->activate();
  // Starts at the lowest int so that the result may be negative, when each page has room to spare
  // and the window can shrink again.
  int lack = std::numeric_limits<int>::min();
  for (int i = 0; i < PagePanel1_->count(); ++i) {
    const auto* area = static_cast<const QScrollArea*>(PagePanel1_->widget(i));
    const QWidget* page = area->widget();
    const int room = area->viewport()->width();
    // Wrapped text has no single height, so it is asked for the height at the viewport's width; a
    // page without such text gives its size hint.
    const int need = page->hasHeightForWidth() ? page->heightForWidth(room) : page->sizeHint().height();
    lack = std::max(lack, need - area->viewport()->height());
  }
  // The same height serves all pages, so the window doesn't jump between them. With a window 410
  // high, a viewport of 250 and a tallest page of 300, lack is 50 and the window becomes 460. If
  // that page later needs 280 in its viewport of 300, lack is -20 and the height goes back to 440,
  // never below 410.
  setFixedHeight(std::max(kDesignHeight, height() + lack));
  // The constructor gets here through setPage before the window is shown, when there is nothing to
  // place yet.
  if (isVisible()) fitOnScreen(this);
}

void Welcome::message(std::string_view text, std::string_view explanation) {
  MessageModule::Message(services_.dialogs, text, explanation, "", static_cast<int>(DialogIcon::Note));
}

// Each page's checks come before the move to the next, and a return without setPage leaves the
// user where they were. The web folder page is the exception: it moves on first, and
// MakeOutputPath goes back if the folder can't be had.
void Welcome::NextButton_Action() {
  AppState& app = services_.state;
  switch (page()) {
    case 0: {
      const std::string path = chooseWebFolder();
      if (path.empty()) return;
      // The folder becomes the menu's last row and the current web folder.
      if (!main_.part<WebFolderMenuPart>()->addWebFolder(path)) return;
      // Remembered so that Back can find this row again and remove it.
      addedPath_ = path;
      // The log list and the function are set for the optimizer.
      main_.part<FunctionScopePart>()->setFunction(0);
      ChosenWebFolder_->setText(qs(path));
      setPage(wizard::kWebFolderPage);
      main_.stateChanged();
      return;
    }
    case wizard::kWebFolderPage:
      setPage(wizard::kOutputPage);
      MakeOutputPath();
      return;
    case wizard::kOutputPage:
      setPage(wizard::kConnectionPage);
      return;
    case wizard::kConnectionPage: {
      // No button starts out checked, and Back clears them, so a choice has to be made on each way
      // through this page.
      if (connection_->checkedId() < 0) {
        message(wizard::kNoConnectionChosen);
        return;
      }
      if (RadioButton2_->isChecked()) message(wizard::kNoAutomaticDialing);
      // connectionMethod_ was filled by connectionChosen at the click. The text is set before
      // setPage so that the window is sized for the finished summary.
      Settings_->setText(qs(wizard::summary(app.thisWebFolderPath, destination1_, connectionMethod_)));
      setPage(wizard::kSummaryPage);
      return;
    }
    case wizard::kSummaryPage:
      Finish();
      return;
    default:
      return;
  }
}

// Undoes what the page being left stands for: the web folder page gives up the added menu row, the
// output page its path. The connection buttons are cleared whichever page it is, so going back
// from the summary asks for the method again.
void Welcome::BackButton_Action() {
  AppState& app = services_.state;
  clearConnectionButtons();
  switch (page()) {
    case wizard::kWebFolderPage: {
      app.thisWebFolderPath.clear();
      // Only the row this wizard added goes: nothing else of the menu.
      WebFolderMenuPart& menu = *main_.part<WebFolderMenuPart>();
      // indexOfPath may find nothing; the test also keeps a negative row from turning into a huge
      // index in the cast below.
      if (const int row = menu.menu().indexOfPath(addedPath_); row >= 0) {
        menu.editMenu().remove(static_cast<std::size_t>(row));
        menu.showRows();
      }
      addedPath_.clear();
      setPage(0);
      main_.stateChanged();
      return;
    }
    case wizard::kOutputPage:
      forgetOutputFolder();
      setPage(wizard::kWebFolderPage);
      return;
    case wizard::kConnectionPage:
    case wizard::kSummaryPage:
      setPage(page() - 1);
      return;
    default:
      return;
  }
}

// An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for the
// moment. setChecked doesn't raise idClicked, so connectionChosen isn't called and the settings it
// stored stay as they are.
void Welcome::clearConnectionButtons() {
  connection_->setExclusive(false);
  for (QAbstractButton* b : connection_->buttons()) b->setChecked(false);
  connection_->setExclusive(true);
}

// Applies the choice at the click, not at Next: both settings change at once in the live settings,
// and a second click on another button overwrites them. Showing or hiding the note changes what
// the page needs, hence the refit.
void Welcome::connectionChosen(int id) {
  const wizard::ConnectionChoice choice = wizard::connectionChoice(static_cast<wizard::Connection>(id));
  services_.settings.set("DirectConnect", choice.directConnect);
  services_.settings.set("CheckUpdate", choice.checkUpdate);
  connectionMethod_ = std::string(choice.method);
  StaticText4_->setVisible(choice.dialupNoteShown);
  fitToPages();
}

std::string Welcome::chooseWebFolder() {
  // The choice of Add Web Folder; with the wizard showing it adds its
  // questions about a missing index file and missing web files.
  return webfolders::ChooseWebFolder(services_.dialogs, folderChooser(services_.files),
                                     main_.part<AddWebFolderPart>()->choiceContext());
}

void Welcome::forgetOutputFolder() {
  services_.state.RerozovarOutputPath.clear();
  destination1_.clear();
}

// Called once makeOutputFolder has reported success. Keeps the application state, the summary's
// destination1_ and the label on the same path, and prepares the last page's closing text, which
// depends on whether a duplicate is already there.
void Welcome::takeOutputFolder(const wizard::OutputPlace& place) {
  AppState& app = services_.state;
  app.RerozovarOutputPath = place.outputPath;
  app.savePath = place.outputPath;
  destination1_ = place.outputPath;
  ExitWizard_->setText(qs(wizard::exitText(place.duplicateExists)));
  ChosenOutputFolder_->setText(qs(place.outputPath));
}

// Tries the web folder's parent as the place for the output folder. HoldsWebFolder is the one
// verdict that stops it here; with another, makeOutputFolder tries and place.ok decides. Both
// failures go back to the web folder page and clear the output path before the message, so no
// earlier path survives a refusal.
void Welcome::MakeOutputPath() {
  const AppState& app = services_.state;
  const std::string parent = wizard::parentFolder(app.thisWebFolderPath);
  if (wizard::checkOutputParent(parent, app.thisWebFolderPath) == wizard::OutputParent::HoldsWebFolder) {
    setPage(wizard::kWebFolderPage);
    forgetOutputFolder();
    message(wizard::kBesideRefused, wizard::kBesideRefusedWhy);
    return;
  }
  const wizard::OutputPlace place = wizard::makeOutputFolder(parent, app.WebFolderName);
  if (!place.ok) {
    setPage(wizard::kWebFolderPage);
    forgetOutputFolder();
    message(wizard::kCouldNotCreate, wizard::couldNotCreateWhy(place));
    return;
  }
  takeOutputFolder(place);
}

std::optional<std::string> Welcome::ChooseOutputFolder() {
  const AppState& app = services_.state;
  // Asks again until the folder is usable or the user gives up. "Choose..." makes Confirm return
  // true and reopens the chooser; a cancel there, even after a refusal, returns the empty string.
  for (;;) {
    const std::vector<std::string> chosen =
        services_.files.pick({.mode = PickRequest::Mode::Folder,
                              .title = "Choose a Folder",
                              .prompt = "Choose a folder to hold the Rerozovar Output folder:",
                              .startFolder = webfolders::userFolders().documents});
    if (chosen.empty()) return std::string();
    const wizard::OutputParent verdict = wizard::checkOutputParent(chosen.front(), app.thisWebFolderPath);
    if (verdict == wizard::OutputParent::Usable) return chosen.front();
    bool extra = false;
    if (!ConfirmModule::Confirm(services_.dialogs, extra, wizard::refusalQuestion(verdict), "",
                                "Choose...", "Stop", static_cast<int>(DialogIcon::Caution)))
      return std::nullopt;
  }
}

void Welcome::BrowseButton_Action() {
  const std::optional<std::string> chosen = ChooseOutputFolder();
  // "Stop": the program ends at once, storing nothing, as Quit does.
  if (!chosen) {
    QuitButton_Action();
    return;
  }
  // The reference is valid as long as chosen, which lives to the end of the method; the nullopt
  // case has already returned.
  const std::string& parent = *chosen;
  // Cancelled: the wizard stays as it is, on this page.
  if (parent.empty()) return;
  const wizard::OutputPlace place = wizard::makeOutputFolder(parent, services_.state.WebFolderName);
  // Unlike MakeOutputPath, a failure here leaves the page and an output folder taken earlier as
  // they were, since nothing is stored before takeOutputFolder.
  if (!place.ok) {
    message(wizard::kCouldNotCreate, wizard::couldNotCreateWhy(place));
    return;
  }
  takeOutputFolder(place);
  // Browse may be used from a page before the output page, so this moves on to it; from the output
  // page itself it refits the window to the new path.
  setPage(wizard::kOutputPage);
}

// Both flags are set before the signal, so whoever ends the program in answer to it finds them in
// place. The wizard itself stays open.
void Welcome::QuitButton_Action() {
  main_.state().DontWritePrefs = true;
  services_.state.isQuitting = true;
  emit quitRequested();
}

void Welcome::closeEvent(QCloseEvent* event) {
  // Finish sets finishing_ before it calls close(), and this is the only path on which the window
  // really closes and is deleted.
  if (finishing_) {
    services_.state.WelcomeVisible = false;
    event->accept();
    return;
  }
  // No close box: the window manager's close is a Quit.
  event->ignore();
  if (QuitButton_->isEnabled()) QuitButton_Action();
}

// The order matters: finishing_ must be set before close(), or closeEvent would take the close for
// a Quit. Preference writing is allowed again only after the wizard has closed and before the main
// window starts.
void Welcome::Finish() {
  AppState& app = services_.state;
  const MainWindowControls& c = main_.controls();
  finishing_ = true;
  // With WA_DeleteOnClose the deletion is deferred to the event loop, so the members used in the
  // following lines are still there.
  close();
  app.WelcomeVisible = false;
  main_.state().DontWritePrefs = false;

  main_.part<FunctionScopePart>()->setFunction(0);
  // The next setting-up of the columns keeps the hint below.
  main_.state().initialRun = true;
  c.OutputPathString->setText(qs(app.RerozovarOutputPath));
  c.Hints->setText(qs(kDefaultHint));

  // The main window shows and builds the duplicate; after a fresh one the
  // quick start is offered. The wizard is gone by then: nothing below may
  // use it.
  Dialogs& dialogs = services_.dialogs;
  // The callback may run long after the wizard is deleted, so it holds its own copy of
  // openQuickStart_ and a reference to the services' dialogs, and does not capture this. A
  // duplicate that isn't fresh ends it without a question.
  main_.part<StartupPart>()->startNormally(
      [&dialogs, open = openQuickStart_](const DuplicateJobResult& result) {
        if (!result.freshDuplicate) return;
        bool extra = false;
        if (ConfirmModule::Confirm(dialogs, extra, "Your web folder has been duplicated successfully.", "",
                                   "Open Quick Start", "Continue", static_cast<int>(DialogIcon::Note)) &&
            open)
          open();
      });
}

}  // namespace trimora::ui
