/*
 * Runs the preferences dialog: controls are tied to settings by name, a user's change goes into
 * the settings, and the whole window is then redrawn from them. Such a change passes through
 * userSet, afterUserChange, askAboutUserChange and effectsOf and ends in refresh. Changes of many
 * values at once (save, cancel, defaults, another web folder) skip that path: they copy the
 * settings first and let replayChanges run the effects of whatever differs. Between visits the
 * window is hidden, not destroyed, so window_ and notes_ keep their state.
 */
#include "ui/preferences/PrefsWindow.h"

#include <utility>

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "app/Dialogs.h"
#include "duplicate/CapitalizeDuplicate.h"
#include "platform/Files.h"
#include "platform/Labels.h"
#include "platform/Paths.h"
#include "processing/RunPaths.h"
#include "rerozovar/RestoreLineBreaks.h"
#include "settings/ExclusionList.h"
#include "settings/FileExtensions.h"
#include "settings/PrefsHelpTags.h"
#include "settings/PrefsInterlocks.h"
#include "settings/SettingsTable.h"
#include "settings/SinceDate.h"
#include "settings/WebFolderRecords.h"
#include "ui/app/FileTypeFilters.h"
#include "ui/app/Keyboard.h"
#include "ui/app/UiServices.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RowSelectionPart.h"
#include "ui/main/RunControlPart.h"

namespace trimora::ui {

namespace {

// The length is passed along, so the view need not end in a null character.
QString qs(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// What only the advanced settings show: the rest closes up in basic mode.
constexpr std::string_view kAdvancedControls[] = {
    "GroupBox11",     "QualifyURLs", "AddWHAttributesToOpt", "AddAltAttributesToOpt",
    "AlsoNcode",      "AlsoTcode",   "GroupBox5",            "GroupBox18",
    "DecodeHexPairs", "ShowFilePaths", "GroupBox22"};

// The colour of a label as its swatch shows it; black for no label row.
QColor labelColour(long long index) {
  // The bound below must match the number of colours here: index 1 gives (255, 163, 0), index 7
  // the last grey, and -1 or 8 falls outside.
  static const QColor kColours[] = {{240, 240, 240}, {255, 163, 0}, {250, 13, 43},
                                    {245, 236, 0},   {0, 144, 237}, {255, 21, 177},
                                    {129, 248, 0},   {127, 127, 127}};
  return index >= 0 && index < 8 ? kColours[index] : QColor(Qt::black);
}

// Shared by the failed read and the failed write in restoreReturns, each of which adds the
// platform's own error text.
constexpr std::string_view kRestoreFailed =
    "An unexpected error occurred while trying to restore carriage returns.";

// The paths of the web-folder menu's rows ("label   |   path").
std::vector<std::string> webFolderPaths(const QComboBox* menu) {
  std::vector<std::string> paths;
  for (int i = 0; i < menu->count(); ++i) {
    const std::string row = menu->itemText(i).toStdString();
    // The separator is seven characters long, hence bar + 7: in "Shop   |   /w/shop" it is found
    // at 4 and the path starts at 11. A row without it adds nothing.
    const std::size_t bar = row.find("   |   ");
    if (bar != std::string::npos) paths.push_back(row.substr(bar + 7));
  }
  return paths;
}

}  // namespace

// The order matters: the controls must exist before bind connects them and refresh fills them, and
// the label support must be known before refresh enables controls by it.
PrefsWindow::PrefsWindow(UiServices& services, MainWindow& main, Today today)
    : QDialog(&main), services_(services), main_(main), today_(std::move(today)) {
  setObjectName("PrefsWindow");
  // The design leaves the title blank; the window list needs a name.
  setWindowTitle("Preferences");
  createControls();
  keyboardWalk(this);
  fitToContents();
  const AppState& app = services_.state;
  checkLabelSupport();
  bind();
  services_.actions.registerWindow(this, FrontWindow::Preferences);
  // A rename asked for while a job ran is made once it has ended.
  connect(&services_.jobs, &JobRunner::busyChanged, this, [this](bool busy) {
    // exchange clears the request before the rename starts, so one request gives one rename, and a
    // rename that finds the runner busy again can set the flag anew.
    if (!busy && std::exchange(renameWhenJobEnds_, false)) renameDuplicate();
  });

  // Built hidden, from the settings as loaded: prepared for the current
  // web folder, the first tab, yesterday in the date fields.
  PrefsContext ctx = context();
  PreferencesSession::Open(ctx, main_.controls().CurrentWebFolderMenu->currentText().toStdString());
  const Settings& s = services_.settings;
  const int function = app.FunctionIndex;
  // The notes learn of settings through events, so the loaded values are played to them here,
  // before the first refresh reads their flags.
  if (s.getBool("AddWHAttributesToOpt")) notes_.widthHeightToOptChanged(true, function);
  notes_.altToOptLoaded(s.getBool("AddAltAttributesToOpt"), function);
  if (!s.getBool("CheckAltAttributes")) notes_.checkAltChanged(s);
  refresh();
  applyLogFontSize();
}

// The constructor registered this pointer with the actions, so it has to be withdrawn before the
// window is gone.
PrefsWindow::~PrefsWindow() { services_.actions.forget(this); }

// The design's size, or more where the desktop's font needs more; the
// pages scroll where the screen is smaller than that.
void PrefsWindow::fitToContents() {
  // Polishing applies the style and font first, so sizeHint measures with the final font.
  // expandedTo takes the larger of width and height separately: a hint of 700 by 500 gives 700 by
  // 538.
  ensurePolished();
  resize(sizeHint().expandedTo(QSize(670, 538)));
}

// Looks the widget up by object name among all descendants; nullptr when there is none. The walks
// over the settings table rely on that, as a setting may have no control here.
QWidget* PrefsWindow::control(std::string_view name) const {
  return findChild<QWidget*>(qs(name));
}

// Made afresh for each action, so that today's date and the main window's smart-handling box are
// read at the moment of use. It also renews mainView_.smartHandlingOn, which applyToMainWindow
// reads later.
PrefsContext PrefsWindow::context() {
  mainView_.smartHandlingOn = main_.controls().SmartHandlingOn->isChecked();
  return PrefsContext{services_.settings, window_, services_.state, mainView_, services_.dialogs,
                      today_(), DateOrder::fromLocale()};
}

SinceDateContext PrefsWindow::sinceContext() { return context().sinceDate(); }

// ---------------------------------------------------------------- binding

void PrefsWindow::bind() {
  // Each control is matched by its setting's name and then by its class. Labels and lists fall
  // through without a connection: what they show is changed by the buttons, not by typing or
  // toggling.
  for (const SettingRow& row : SettingsTable::rows()) {
    QWidget* w = control(row.name);
    if (!w) continue;
    // An owned copy, because the lambdas that capture it run long after this loop has ended.
    const std::string name(row.name);
    if (auto* r = qobject_cast<QRadioButton*>(w)) {
      // Switching within a radio group toggles two buttons, one off and one on. Only the one
      // coming on is passed, so a switch is handled once.
      connect(r, &QRadioButton::toggled, this, [this, name](bool on) {
        if (on) userSet(name, true);
      });
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
      connect(c, &QCheckBox::toggled, this, [this, name](bool on) { userSet(name, on); });
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // An index of -1 means that no row is current, as after clear(), and is not a choice by the
      // user.
      connect(combo, &QComboBox::currentIndexChanged, this, [this, name](int index) {
        if (index >= 0) userSet(name, static_cast<long long>(index));
      });
    } else if (auto* slider = qobject_cast<QSlider*>(w)) {
      connect(slider, &QSlider::valueChanged, this,
              [this, name](int v) { userSet(name, static_cast<long long>(v)); });
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
      // textEdited comes from the user's editing and not from setText. The plain text field below
      // has only textChanged, which comes from both, so there the signal blocker and refreshing_
      // must tell them apart.
      connect(line, &QLineEdit::textEdited, this,
              [this, name](const QString& t) { userSet(name, t.toStdString()); });
    } else if (auto* field = qobject_cast<QPlainTextEdit*>(w)) {
      connect(field, &QPlainTextEdit::textChanged, this,
              [this, name, field] { userSet(name, field->toPlainText().toStdString()); });
    }
  }
  // Leaving the year field: a year that is not four digits long becomes
  // this year.
  connect(control<QLineEdit>("DateYear"), &QLineEdit::editingFinished, this, [this] {
    if (refreshing_) return;
    SinceDateContext since = sinceContext();
    SinceDate::DateYear_MouseExit(since);
    refresh();
  });

  // Clicks go straight to their slot and not through userSet, so a slot that alters settings has
  // to call refresh itself.
  auto clicked = [this](const char* name, void (PrefsWindow::*slot)()) {
    connect(control<QPushButton>(name), &QPushButton::clicked, this, slot);
  };
  clicked("SavePrefButton", &PrefsWindow::save);
  clicked("CancelPrefButton", &PrefsWindow::cancel);
  clicked("DefaultPrefButton", &PrefsWindow::setDefaults);
  clicked("RemoveExtension", &PrefsWindow::removeExtension);
  clicked("RemoveItem", &PrefsWindow::removeExcludedItems);
  clicked("ExcludeFileButton", &PrefsWindow::excludeFiles);
  clicked("ExcludeFolderButton", &PrefsWindow::excludeFolder);
  clicked("OpenOptimizedFile", &PrefsWindow::restoreReturns);
  // Selecting a row changes no setting, so a full refresh is not needed: only the enabled states,
  // and the help tags that depend on them, are redone.
  for (const char* list : {"FileExtensions", "ExcludedItems"})
    connect(control<QListWidget>(list), &QListWidget::itemSelectionChanged, this,
            [this] { refreshDerived(); refreshHelpTags(); });
  // A tab set by refreshValues is not handled here; that code notes the change itself.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
    if (refreshing_) return;
    window_.visibleTab = tab;
    tabChanged_ = true;
    refreshDerived();
  });
  connect(control<QPushButton>("FAQs"), &QPushButton::clicked, this,
          &PrefsWindow::questionsAnswersRequested);

  // Only controls that have a help tag are watched, so that eventFilter can renew the tags just
  // before one is shown.
  for (const PrefsHelpTag& tag : prefsHelpTags())
    if (QWidget* w = control(tag.control)) w->installEventFilter(this);
}

// Where the bound settings controls deliver a user's change. Signals that arise while refresh
// writes into the controls are dropped here; otherwise showing a value would count as choosing it.
void PrefsWindow::userSet(std::string_view name, Settings::Value value) {
  if (refreshing_) return;
  Settings& s = services_.settings;
  const SettingRow* row = SettingsTable::find(name);
  // A radio button is set by its name alone, and the value passed in is not used for it.
  if (row && row->isRadio()) s.setRadio(name);
  else s.set(name, std::move(value));
  afterUserChange(name);
}

// The steps build on each other: first the rule tied to this one setting, then the question, and
// only when the change stands the interlocks and the effects outside the window. refresh runs in
// both cases, because a change that was taken back must also go back in its control.
void PrefsWindow::afterUserChange(std::string_view name) {
  Settings& s = services_.settings;
  AppState& app = services_.state;
  SinceDateContext since = sinceContext();
  if (auto mode = SmartHandling::modeOfRadio(name)) SmartHandling::selectMode(*mode, since);
  else if (name == "DateMonth") SinceDate::DateMonth_Change(since);
  else if (name == "DateDay") SinceDate::DateDay_Change(since);
  else if (name == "DateYear") SinceDate::DateYear_TextChange(since);
  else if (name == "NotCopyInvisibleFiles")
    ExclusionList::NotCopyInvisibleFiles_Action(s, app, isVisible(), window_.CancelButtonPressed,
                                                services_.dialogs);
  else if (name == "NotOptimizeSpecialFiles") ExclusionList::NotOptimizeSpecialFiles_Action(s, app);

  if (askAboutUserChange(name)) {
    PrefsInterlocks::userChanged(s, name, app);
    effectsOf(name);
  }
  refresh();
}

// The questions about a user's change; false when the answer took the
// change back.
bool PrefsWindow::askAboutUserChange(std::string_view name) {
  Settings& s = services_.settings;
  // Questions are for a user at the open Miscellaneous tab. With the window hidden, another tab in
  // front or Cancel under way, a change goes through unasked.
  const bool asking = isVisible() && !window_.CancelButtonPressed && window_.visibleTab == MiscellaneousTab;
  if (!asking) return true;
  Dialogs& dialogs = services_.dialogs;
  const std::string& brk = services_.state.brk;
  bool third = false;
  if (name == "CheckUpdate" && !s.getBool(name)) {
    // A true result from Confirm takes the change back. Unchecking CheckUpdate stores false; on
    // true it is set to true again, false is returned, the interlocks and effects are skipped, and
    // the caller's refresh checks the box again.
    if (ConfirmModule::Confirm(dialogs, third,
                               "It is highly recommended to keep updated, to be informed when a "
                               "newer version is available." + brk +
                                   "Are you sure you want to turn off this feature?",
                               "", "No", "Yes", 1, SafeChoice::Action)) {
      s.set(name, true);
      return false;
    }
  } else if (name == "DecodeHexPairs" && s.getBool(name)) {
    if (ConfirmModule::Confirm(dialogs, third,
                               "Only use this option if your web pages contain hyperlinks with "
                               "special characters that have not been encoded as hexadecimal "
                               "pairs prefixed with %." + brk + "Are you sure you want to continue?",
                               "", "No", "Yes", 1, SafeChoice::Action)) {
      s.set(name, false);
      return false;
    }
  } else if (name == "DirectConnect" && !s.getBool(name)) {
    // This one only informs: no answer is read and the change stands.
    MessageModule::Message(dialogs, "You unchecked this checkbox. Are you sure?",
                           "This is only correct if you got a dialup connection.", "Let me think...",
                           1);
  }
  return true;
}

// What a changed value does outside the window, and the notes' events.
void PrefsWindow::effectsOf(std::string_view name) {
  // The value is read from the settings instead of being passed in, so the same code serves a
  // single change and a replay. A name without a branch below has no effect here.
  const Settings& s = services_.settings;
  const int function = services_.state.FunctionIndex;
  const bool on = s.getBool(name);
  if (name == "ShowAdvancedControls") {
    main_.setAdvancedControls(on);
  } else if (name == "FontSize10" || name == "FontSize11" || name == "FontSize12") {
    // The size is worked out from all three settings together, so a replay in which two of them
    // differ applies the same size twice and does no harm.
    applyLogFontSize();
  } else if (name == "CapDupWebFolderName") {
    renameDuplicate();
  } else if (name == "AddWHAttributesToOpt") {
    notes_.widthHeightToOptChanged(on, function);
  } else if (name == "AddAltAttributesToOpt") {
    main_.controls().ViewCodeButton->setText(qs(notes_.altToOptChanged(on, function, s)));
    if (!on) settleAttributeNotes();
  } else if (name == "CheckAltAttributes") {
    notes_.checkAltChanged(s);
  }
}

// After a change of many values at once: what each changed value does,
// in the window's control order.
void PrefsWindow::replayChanges(const Settings& before) {
  // The caller must copy the settings before changing them; the new values are already in place
  // here. The interlocks are not run, only the effects.
  const Settings& now = services_.settings;
  for (const SettingRow& row : SettingsTable::rows()) {
    const Settings::Value* a = before.find(row.name);
    const Settings::Value* b = now.find(row.name);
    // Changed means present on one side only, or present on both with different values. When the
    // first test fails and a is set, b is set too, so both can be compared; a name missing from
    // both is passed over.
    if ((a == nullptr) != (b == nullptr) || (a && !(*a == *b))) effectsOf(row.name);
  }
}

// Once the handlers of the moment have run: the tag checker's alt option
// as the other two allow.
void PrefsWindow::settleAttributeNotes() {
  // A zero timer fires on the next pass of the event loop, after the current handler and its own
  // refresh have returned. With this window as its context, the call is dropped if the window is
  // destroyed first.
  QTimer::singleShot(0, this, [this] {
    notes_.settle(services_.settings);
    refresh();
  });
}

// ---------------------------------------------------------------- refresh

void PrefsWindow::refresh() {
  // The order counts: refreshDerived reads the selections that refreshValues may have cleared, and
  // the help tags read the enabled states refreshDerived has just set. The flag is a plain bool,
  // so none of these steps may call refresh again, or the inner call would clear it too early.
  refreshing_ = true;
  refreshValues();
  refreshDerived();
  refreshHelpTags();
  applyToMainWindow();
  refreshing_ = false;
}

void PrefsWindow::refreshValues() {
  const Settings& s = services_.settings;
  for (const SettingRow& row : SettingsTable::rows()) {
    QWidget* w = control(row.name);
    if (!w) continue;
    // This silences the one widget being written. Checking a radio button can also uncheck its
    // neighbours, whose signals are not held back here; for those, refreshing_ is the guard.
    const QSignalBlocker block(w);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      b->setChecked(s.getBool(row.name));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      if (row.name == "DateDay") {
        const int days = SinceDate::dayCount(s);
        // The rows are refilled only when the number of days differs, say 30 after 31. Clearing
        // loses the current row, which is set again from the setting below.
        if (combo->count() != days) {
          combo->clear();
          for (const std::string& d : SinceDate::dayRows(days)) combo->addItem(qs(d));
        }
      }
      // A stored row this computer cannot show keeps its setting; the
      // pop-up shows its first row.
      const long long i = s.getInt(row.name);
      // With five rows, a stored 7 shows row 0; since the signals are blocked, nothing writes that
      // 0 back over the 7.
      combo->setCurrentIndex(i >= 0 && i < combo->count() ? static_cast<int>(i) : 0);
    } else if (auto* slider = qobject_cast<QSlider*>(w)) {
      slider->setValue(static_cast<int>(s.getInt(row.name)));
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
      // refresh follows every edit, and setText would send the cursor to the end each time. The
      // text is therefore written only when it differs, as in the plain text field below.
      if (line->text() != qs(s.getText(row.name))) line->setText(qs(s.getText(row.name)));
    } else if (auto* field = qobject_cast<QPlainTextEdit*>(w)) {
      if (field->toPlainText() != qs(s.getText(row.name))) field->setPlainText(qs(s.getText(row.name)));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      label->setText(qs(s.getText(row.name)));
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
      QStringList rows;
      for (const std::string& r : s.getList(row.name)) rows << qs(r);
      QStringList shown;
      for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
      // Refilling would lose the selection and with it the state of the remove button, so equal
      // rows are left alone.
      if (rows != shown) {
        list->clear();
        list->addItems(rows);
      }
    }
  }

  auto* items = control<QListWidget>("ExcludedItems");
  // The counts are compared first, so the index into excludedRows below stays in range.
  bool same = items->count() == static_cast<int>(window_.excludedRows.size());
  for (int i = 0; same && i < items->count(); ++i)
    same = items->item(i)->text() == qs(window_.excludedRows[static_cast<std::size_t>(i)].name);
  if (!same) {
    const QSignalBlocker block(items);
    items->clear();
    for (const ExcludedItem& row : window_.excludedRows) {
      // Created with the list as its parent, the item is appended to it and owned by it. Bold type
      // tells folders from files.
      auto* item = new QListWidgetItem(qs(row.name), items);
      QFont f = item->font();
      f.setBold(row.isFolder);
      item->setFont(f);
    }
  }
  for (const char* site : {"CurrentSite", "CurrentSite2", "CurrentSite3", "CurrentSite4"}) {
    auto* field = control<QLineEdit>(site);
    field->setText(qs(window_.currentSite));
    field->setCursorPosition(0);  // the label's start shows when it is too long
  }
  control<QLineEdit>("QualityValue")->setText(QString::number(s.getInt("JPEGquality")));
  control<QLabel>("AltStringAdded")->setText(qs(notes_.altNoteText()));

  if (tabs_->currentIndex() != window_.visibleTab) {
    // With the signals blocked, the handler bound to currentChanged does not run, so tabChanged_
    // is set here by hand.
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(window_.visibleTab);
    tabChanged_ = true;
  }
}

void PrefsWindow::refreshDerived() {
  const Settings& s = services_.settings;
  // A control is enabled by the settings as a whole and by the label support last found, not only
  // by its own value.
  for (const SettingRow& row : SettingsTable::rows())
    if (QWidget* w = control(row.name))
      w->setEnabled(PrefsInterlocks::enabled(s, row.name, labelsSupported_));
  // These three must come after the loop, so that the state kept by the notes is the one that
  // stands.
  control("AddMissingWHAttributes")->setEnabled(notes_.addMissingWHEnabled);
  control("CheckAltAttributes")->setEnabled(notes_.checkAltEnabled);
  control("AddMissingAltAttributes")->setEnabled(notes_.addMissingAltEnabled);
  // The remove buttons follow the selection of their lists.
  control("RemoveExtension")
      ->setEnabled(!control<QListWidget>("FileExtensions")->selectedItems().isEmpty());
  control("RemoveItem")->setEnabled(!control<QListWidget>("ExcludedItems")->selectedItems().isEmpty());

  for (const char* note : {"StaticText23", "StaticText29"})
    control(note)->setVisible(PrefsInterlocks::noteShown(s, note));
  control("AltStringAdded")->setVisible(notes_.altNote);
  control("WidthHeightAttributesAdded")->setVisible(notes_.widthHeightNote);
  // The two separators stand for one line in two places: bracketDown hides one and shows the
  // other.
  control("Separator2")->setVisible(!notes_.bracketDown);
  control("Separator3")->setVisible(notes_.bracketDown);

  auto* swatch = control<QFrame>("Canvas1");
  QPalette p = swatch->palette();
  // With the label colour off, the swatch takes the dialog's own background colour and so
  // disappears into it.
  p.setColor(QPalette::Window, s.getBool("LabelColor") ? labelColour(s.getInt("LabelColorList"))
                                                       : palette().color(QPalette::Window));
  swatch->setPalette(p);

  // Until the tab has changed once, by a click or through refreshValues, the button keeps its
  // first caption.
  control<QPushButton>("DefaultPrefButton")
      ->setText(qs(tabChanged_ ? PreferencesSession::defaultButtonCaption(window_.visibleTab)
                               : PreferencesSession::kFirstDefaultButtonCaption));
  applyAdvancedMode();
}

void PrefsWindow::applyAdvancedMode() {
  const bool advanced = services_.settings.getBool("ShowAdvancedControls");
  // Hiding alters no setting; the stored values stay as they are. Each name in the list must
  // belong to a control that createControls makes, since the pointer is used without a test.
  for (std::string_view name : kAdvancedControls) control(name)->setVisible(advanced);
}

// A tag's text depends on the help setting, the control's enabled state and the alt check, so it
// is out of date once one of them changes.
void PrefsWindow::refreshHelpTags() {
  const Settings& s = services_.settings;
  for (const PrefsHelpTag& tag : prefsHelpTags()) {
    QWidget* w = control(tag.control);
    if (!w) continue;
    w->setToolTip(qs(prefsHelpTag(tag.control, {.helpTagsOn = s.getBool("HelpInfo"),
                                                 .enabled = w->isEnabled(),
                                                 .checkAltOn = s.getBool("CheckAltAttributes")})));
  }
}

// The main window's smart-handling display follows the mode chosen here.
void PrefsWindow::applyToMainWindow() {
  const MainWindowControls& c = main_.controls();
  const QString mode = qs(mainView_.smartModeDisplay);
  if (c.SmartModeDisplay->text() != mode) c.SmartModeDisplay->setText(mode);
  // The Since button and the hints are touched only under smart handling, as the last context()
  // read it; otherwise they are left as the main window has them.
  if (mainView_.smartHandlingOn) {
    c.SinceButton->setVisible(mainView_.sinceButtonVisible);
    if (c.Hints->text() != qs(mainView_.hints)) c.Hints->setText(qs(mainView_.hints));
  }
}

void PrefsWindow::applyLogFontSize() {
  const Settings& s = services_.settings;
  // The larger sizes are tested first, and 10 is also the result when none of the three settings
  // is on.
  const int points = s.getBool("FontSize12") ? 12 : s.getBool("FontSize11") ? 11 : 10;
  for (QWidget* w : {static_cast<QWidget*>(main_.controls().LogList),
                     static_cast<QWidget*>(main_.controls().CodeField)}) {
    QFont f = w->font();
    f.setPointSize(points);
    w->setFont(f);
  }
}

// ---------------------------------------------------------------- the visit

void PrefsWindow::showPrefs(int tab) {
  // Open already: a new snapshot now would make Cancel keep what it must undo.
  if (isVisible()) {
    raise();
    activateWindow();
    return;
  }
  // Copied before ActivatePrefs, so that whatever preparing the visit changes also has its effects
  // replayed.
  const Settings before = services_.settings;
  services_.state.PrefsWindowVisible = true;
  checkLabelSupport();
  PrefsContext ctx = context();
  PreferencesSession::ActivatePrefs(ctx, main_.controls().CurrentWebFolderMenu->currentText().toStdString());
  // Set after ActivatePrefs, so a tab asked for wins; a negative number keeps the one already in
  // window_.
  if (tab >= 0) window_.visibleTab = tab;
  replayChanges(before);
  refresh();
  const PrefFileItem& prefs = services_.state.AppPrefs;
  // Both coordinates must have been stored; with one missing the window is not moved at all.
  if (!prefs.readItem("General Preferences", "WindowLeft").empty() &&
      !prefs.readItem("General Preferences", "WindowTop").empty())
    move(window_.left, window_.top);
  show();  // the main window's controls go off with it (MainWindow::applyMenuResult)
  raise();
  activateWindow();
  // changeEvent calls this too, but only once the desktop has activated the window. Called here,
  // it does not wait for that, and running twice leads to the same state.
  windowBecameActive();
  main_.stateChanged();
}

void PrefsWindow::windowBecameActive() {
  // Under another function than optimizing, the tag checker's options are
  // all free and no note shows, once the handlers of the moment have run.
  if (services_.state.FunctionIndex > 0)
    QTimer::singleShot(0, this, [this] {
      notes_.windowActivated();
      refresh();
    });
}

// Hides the window instead of calling close(), which would pass through closeEvent and cancel
// while the window is still visible, even after a save. stateChanged comes last, so the main
// window reads the flag and the visibility as they are after closing.
void PrefsWindow::closeWindow() {
  services_.state.PrefsWindowVisible = false;
  hide();  // the main window's controls come back with it, unless a job runs
  // The view buttons come back as the log's selection allows.
  if (!main_.controlsLocked())
    if (auto* selection = main_.part<RowSelectionPart>()) selection->SetViewButtonsEnabled();
  main_.stateChanged();
}

void PrefsWindow::save() {
  // The user's own changes had their effects when they were made; the replay covers what Save
  // itself alters.
  const Settings before = services_.settings;
  PrefsContext ctx = context();
  PreferencesSession::Save(ctx);
  replayChanges(before);
  refresh();
  closeWindow();
}

void PrefsWindow::cancel() {
  // Putting the settings back is not enough, as some had effects outside the window. If
  // CapDupWebFolderName returns from on to off, the replay finds the difference and has the
  // duplicate renamed again.
  const Settings before = services_.settings;
  PrefsContext ctx = context();
  PreferencesSession::Cancel(ctx);
  replayChanges(before);
  refresh();
  closeWindow();
}

void PrefsWindow::setDefaults() {
  const Settings before = services_.settings;
  PrefsContext ctx = context();
  // The defaults arrive without passing through userSet, so none of the questions about single
  // changes is asked.
  PreferencesSession::SetDefaultsOfVisibleTab(ctx);
  replayChanges(before);
  if (window_.visibleTab == MiscellaneousTab) settleAttributeNotes();
  refresh();
}

// A hidden window answers false whatever the settings hold, since save and cancel both end a visit
// by hiding it.
bool PrefsWindow::hasUnsavedChanges() const {
  return isVisible() && PreferencesSession::hasUnsavedChanges(services_.settings, window_);
}

void PrefsWindow::webFolderChanged() {
  const Settings before = services_.settings;
  AppState& app = services_.state;
  // A web folder just added takes the defaults here, at the change of row
  // its adding made, and only here: the flag must not wait for the next
  // visit of the window, which may be for another web folder.
  prepareWebFolderOptions(services_.settings, app.WebFolderName, app.prefStr, app.pref3Str, app.newWF);
  // The new values did not come through userSet, so the interlocks are run here over the whole
  // difference.
  PrefsInterlocks::followChanges(services_.settings, before);
  // The list is drawn from excludedRows and not from the setting's text, so the rows must be read
  // anew whenever that text is replaced.
  window_.excludedRows = excludedItems(services_.settings.getText("ExcludedFolders"));
  window_.currentSite = PreferencesSession::currentSiteLabel(
      main_.controls().CurrentWebFolderMenu->currentText().toStdString());
  replayChanges(before);
  refresh();
  // A list whose rows are the same for both web folders is not refilled by refresh, and its
  // selection would otherwise carry over to the new one.
  for (const char* list : {"FileExtensions", "ExcludedItems"}) control<QListWidget>(list)->clearSelection();
}

// The output folder, or before there is one the preferences folder.
std::string PrefsWindow::labelsFolderNow() const {
  const AppState& app = services_.state;
  return app.RerozovarOutputPath.empty() ? app.preferencesFolder : app.RerozovarOutputPath;
}

// Returns whether the answer has changed, not whether labels are supported. The folder asked about
// is kept, so that outputFolderChanged can tell whether to ask again.
bool PrefsWindow::checkLabelSupport() {
  labelsFolder_ = labelsFolderNow();
  const bool supported = platform::labelSupported(labelsFolder_);
  const bool changed = supported != labelsSupported_;
  labelsSupported_ = supported;
  return changed;
}

void PrefsWindow::outputFolderChanged() {
  // The same path ends the test before the platform is asked, and a new path with the same answer
  // needs no redraw.
  if (labelsFolderNow() != labelsFolder_ && checkLabelSupport()) refresh();
}

// Closing by the window's frame counts as Cancel. The visibility test keeps a close that reaches
// the hidden window from cancelling a second time.
void PrefsWindow::closeEvent(QCloseEvent* event) {
  if (isVisible()) cancel();
  event->accept();
}

// Escape arrives here in a QDialog. The base method is not called, because cancel already hides
// the window.
void PrefsWindow::reject() {
  if (isVisible()) cancel();
}

void PrefsWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // This event comes both when the window gains and when it loses activation; the second test
  // keeps the gain only.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) windowBecameActive();
}

void PrefsWindow::mousePressEvent(QMouseEvent* event) {
  // A click beside the controls deselects the rows of both lists.
  for (const char* list : {"FileExtensions", "ExcludedItems"}) control<QListWidget>(list)->clearSelection();
  QDialog::mousePressEvent(event);
}

// A filter runs before the control gets the event, so a tooltip about to open already has the new
// text. The event itself is passed on to the base class.
bool PrefsWindow::eventFilter(QObject* watched, QEvent* event) {
  // The help tag is the control's state now, disabled controls included.
  if (event->type() == QEvent::ToolTip || event->type() == QEvent::Enter) refreshHelpTags();
  return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the buttons

void PrefsWindow::removeExtension() {
  auto* list = control<QListWidget>("FileExtensions");
  const int row = list->currentRow();
  // Clearing the selection leaves the current row where it was, so a valid row number alone does
  // not mean that something is selected.
  if (row < 0 || list->selectedItems().isEmpty()) return;
  // The rows are edited in a copy and stored as a whole. The row number fits because refreshValues
  // fills the list from this setting in the same order.
  std::vector<std::string> rows = services_.settings.getList("FileExtensions");
  FileExtensions::remove(rows, static_cast<std::size_t>(row), services_.dialogs);
  services_.settings.set("FileExtensions", std::move(rows));
  list->clearSelection();
  refresh();
}

void PrefsWindow::removeExcludedItems() {
  auto* list = control<QListWidget>("ExcludedItems");
  // Row numbers of the list serve as indexes into excludedRows, from which the list was filled in
  // order. They are collected in ascending order.
  std::vector<std::size_t> selected;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) selected.push_back(static_cast<std::size_t>(i));
  ExclusionList::removeRows(services_.settings, window_.excludedRows, selected);
  list->clearSelection();
  refresh();
}

void PrefsWindow::excludeFiles() {
  // A web folder that is gone has been reported (and left the menu) by the check.
  if (!main_.part<RunControlPart>()->WebFolderPathOK()) return;
  PickRequest request{.mode = PickRequest::Mode::OpenFiles,
                      .title = "Choose File(s)",
                      .prompt = "Choose one or more files to exclude from being handled.",
                      .actionCaption = "Choose",
                      .cancelCaption = "Cancel",
                      .startFolder = services_.state.thisWebFolderPath};
  const std::vector<std::string> chosen = services_.files.pick(request);
  // An empty result means that nothing was chosen, and the exclusions stay as they are.
  if (chosen.empty()) return;
  ExclusionList::addFiles(services_.settings, window_.excludedRows, chosen, services_.dialogs);
  refresh();
}

void PrefsWindow::excludeFolder() {
  PickRequest request{.mode = PickRequest::Mode::Folder,
                      .title = "Choose a Folder",
                      .prompt = "Choose a folder to exclude from being handled.",
                      .startFolder = services_.state.thisWebFolderPath};
  const std::vector<std::string> chosen = services_.files.pick(request);
  if (chosen.empty()) return;
  // The dialog picks a single folder, so the first entry is the one. The paths of the menu's web
  // folders go along with it, taken from the rows as they read now.
  ExclusionList::addFolder(services_.settings, window_.excludedRows, chosen.front(),
                           services_.state.thisWebFolderPath,
                           webFolderPaths(main_.controls().CurrentWebFolderMenu), services_.dialogs);
  refresh();
}

void PrefsWindow::renameDuplicate() {
  const AppState& app = services_.state;
  Dialogs& dialogs = services_.dialogs;
  // During a job the wish is only noted. Several changes made meanwhile lead to one rename, which
  // reads the setting when it runs: switched on and off again, the duplicate is named for off.
  if (services_.jobs.busy()) {
    renameWhenJobEnds_ = true;  // the job's end renames it (see the constructor)
    MessageModule::Message(dialogs,
                           "The duplicate web folder cannot be renamed while Trimora is busy.",
                           "Its name follows this setting when the job has ended.", "", 1);
    return;
  }
  // The output folder first: a missing one is reported and looked for.
  if (!main_.part<RunControlPart>()->RerozovarOutputPathOK()) return;
  const DuplicateRename r = CapDupWebFolderName(app.RerozovarOutputPath, app.WebFolderName,
                                                services_.settings.getBool("CapDupWebFolderName"));
  if (r.failed()) MessageModule::Message(dialogs, renameFailureMessage(r), "", "", 1);
}

void PrefsWindow::restoreReturns() {
  const AppState& app = services_.state;
  Dialogs& dialogs = services_.dialogs;
  // The dialog starts in the current web folder's duplicate, else in the
  // output folder, once that is known to be in place.
  std::string start;
  // When the check fails, start stays empty and the dialog opens all the same, without a folder of
  // its own to begin in.
  if (main_.part<RunControlPart>()->RerozovarOutputPathOK()) {
    start = app.RerozovarOutputPath;
    const std::string dup = RunPaths::duplicateTop(
        app.RerozovarOutputPath, app.WebFolderName, services_.settings.getBool("CapDupWebFolderName"));
    // Without a web folder name there is no duplicate to start in, and a duplicate not yet made is
    // not there as a folder; both cases keep the output folder.
    if (!app.WebFolderName.empty() && platform::isDirectory(dup)) start = dup;
  }
  // The pages the tool takes, and only those: its own test of a name, and
  // for a dialog that takes nothing but patterns, the extension list's
  // (without images, which the tool leaves as they are).
  const std::vector<std::string> extensions = services_.settings.getList("FileExtensions");
  PickRequest request{
      .mode = PickRequest::Mode::OpenFile,
      .title = "Open Web Page",
      .prompt = "Choose an optimized web page:",
      .startFolder = start,
      .nameFilters = {nameFilterForRun(extensions, RunFunction::CheckTags, "Web pages").toStdString()},
      .acceptsFile = [extensions](const std::string& name) {
        // The list is captured by copy, and the same one goes to RestoreLineBreaks later, so the
        // dialog and the tool judge by equal extensions.
        return restoresReturnsIn(name, extensions);
      }};
  const std::vector<std::string> chosen = services_.files.pick(request);
  if (chosen.empty()) return;
  const std::string& path = chosen.front();
  const std::string name = platform::baseName(path);

  // Pages of the output folder are the optimizer's own copies; a page
  // elsewhere (of the web folder itself) is rewritten only when the user
  // says so.
  if (app.RerozovarOutputPath.empty() || !platform::isSameOrInside(path, app.RerozovarOutputPath)) {
    // A true result from Confirm leaves here with the page untouched. While there is no output
    // folder, any page counts as lying outside it.
    bool third = false;
    if (ConfirmModule::Confirm(dialogs, third,
                               "The page \"" + name + "\" is not in the Rerozovar Output folder." +
                                   app.brk + "Do you want to restore its returns all the same?",
                               "The page is written over with its returns restored.", "Cancel",
                               "Restore", 1, SafeChoice::Action))
      return;
  }
  std::string page;
  if (const platform::FileResult read = platform::readFile(path, page); !read) {
    MessageModule::Message(dialogs, kRestoreFailed, read.error, "", 2);
    return;
  }
  const RestoredPage restored = RestoreLineBreaks(page, name, extensions);
  // Nothing has been written up to here, so a page that is refused stays as it was; the message
  // gives the outcome in this case and after a successful write.
  if (!restored.accepted) {
    MessageModule::Message(dialogs, restored.message, "", "", 1);
    return;
  }
  // Written where a link leads, never over a locked page.
  if (const platform::FileResult written = platform::overwriteFile(path, restored.text); !written) {
    MessageModule::Message(dialogs, kRestoreFailed, written.error, "", 2);
    return;
  }
  MessageModule::Message(dialogs, restored.message, "", "", 0);
}

}  // namespace trimora::ui
