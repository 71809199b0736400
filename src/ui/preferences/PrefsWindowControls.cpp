// The preferences window's controls with their names, captions and starting
// state, laid out tab by tab as designed: which control is where, in which
// group, in what order. The captions of the options are those of the
// settings table, which is also where the preferences file keeps them.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "settings/SettingsTable.h"
#include "ui/app/Actions.h"
#include "ui/app/Fonts.h"
#include "ui/app/Named.h"
#include "ui/app/QtText.h"
#include "ui/app/ScrollToFit.h"
#include "ui/app/UiServices.h"
#include "ui/preferences/PrefsWindow.h"

namespace trimora::ui {

namespace {

// The caption the settings table gives an option.
QString captionOf(const char* name) {
  // A name that is missing from the settings table yields an empty caption instead of an error, so
  // a misspelt name shows as a check box or radio button without text.
  const SettingRow* row = SettingsTable::find(name);
  return row ? qs(row->caption) : QString();
}

// One string does two jobs here: it finds the caption in the settings table and becomes the object
// name by which the control is looked up later. It must therefore match the table's spelling
// exactly.
QCheckBox* check(const char* name) { return named(new QCheckBox(captionOf(name)), name); }
QRadioButton* radio(const char* name) { return named(new QRadioButton(captionOf(name)), name); }
QPushButton* button(const char* name, const char* caption) {
  auto* b = named(new QPushButton(QString::fromUtf8(caption)), name);
  // Push buttons in a QDialog are auto-default unless told otherwise, and one that gets the focus
  // would then take over the Enter key. Turning this off leaves Enter to the Save button, which
  // bottomBar() makes the default.
  b->setAutoDefault(false);
  return b;
}
QGroupBox* group(const char* name, const char* caption) {
  return named(new QGroupBox(QString::fromUtf8(caption)), name);
}

// A text of several lines: it wraps within the width the layout gives it
// and asks for the height that its lines then need, so nothing is cut off
// whatever the desktop's font.
class WrappedText : public QLabel {
 public:
  // Word wrap makes the label's height depend on its width, which is what resizeEvent() works
  // from.
  explicit WrappedText(const QString& t) : QLabel(t) { setWordWrap(true); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    const int needed = heightForWidth(width());
    // Setting the minimum height can start another layout pass and bring control back here. At an
    // unchanged width the needed height is the same, so the comparison ends the cycle. The minimum
    // also goes down again when a wider label needs fewer lines.
    if (needed > 0 && needed != minimumHeight()) setMinimumHeight(needed);
  }
};

// A static text; several lines wrap within the space the layout gives.
QLabel* text(const char* name, const QString& t, bool wrap = true) {
  // Without wrapping the label keeps to one line, which suits the short captions that share a row
  // with other controls.
  QLabel* l = named(wrap ? new WrappedText(t) : new QLabel(t), name);
  l->setTextFormat(Qt::PlainText);  // what the user typed (the alt text) shows as typed
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

// The notes in dark blue (#000063), the one colour the design names.
QLabel* note(const char* name, const QString& t, bool wrap = true) {
  QLabel* l = text(name, t, wrap);
  setTextColour(l, QColor(0, 0, 0x63));
  return l;
}

// A read-only field on the grey of the design (#E5E5E5), with the arrow
// pointer instead of the text cursor.
QLineEdit* readOnlyField(const char* name, const char* accessible) {
  auto* f = named(new QLineEdit, name);
  f->setReadOnly(true);
  // The field takes no focus by click or Tab, so keyboard users pass straight on to the next
  // control that can be changed.
  f->setFocusPolicy(Qt::NoFocus);
  // No label is tied to the field as its buddy, so a screen reader depends on this name.
  f->setAccessibleName(QString::fromUtf8(accessible));
  setReadOnlyLook(f);
  f->setCursor(Qt::ArrowCursor);
  return f;
}

QComboBox* popup(const char* name, const char* accessible) {
  auto* c = named(new QComboBox, name);
  c->setAccessibleName(QString::fromUtf8(accessible));
  // The entries come from the table in its own order, so an entry's index in the box is its
  // position in the row's list. A name without a table row gives an empty box.
  if (const SettingRow* row = SettingsTable::find(name))
    for (std::string_view r : row->rows) c->addItem(qs(r));
  return c;
}

// A group box holding its controls one below the other.
QGroupBox* stack(const char* name, const char* caption, std::initializer_list<QWidget*> controls) {
  QGroupBox* box = group(name, caption);
  auto* v = new QVBoxLayout(box);
  // The order of the list is the order from top to bottom, and adding a control to the layout also
  // makes the group box its parent.
  for (QWidget* w : controls) v->addWidget(w);
  return box;
}

// A page of two columns of group boxes.
struct Columns {
  QVBoxLayout* left;
  QVBoxLayout* right;
};
Columns twoColumns(QWidget* page) {
  auto* h = new QHBoxLayout(page);
  Columns c{new QVBoxLayout, new QVBoxLayout};
  // Equal stretch factors share the spare width evenly between the columns. Spare height is left
  // to the caller, which ends a column with a stretch or gives one of its boxes a stretch factor.
  h->addLayout(c.left, 1);
  h->addLayout(c.right, 1);
  return c;
}

// The parent is passed in because Bracket places its lines by hand, and so no layout would adopt
// them.
QFrame* line(const char* name, QFrame::Shape shape, QWidget* parent) {
  auto* f = named(new QFrame(parent), name);
  f->setFrameShape(shape);
  f->setFrameShadow(QFrame::Sunken);
  return f;
}

// A radio pair of its own (the design's canvases): the two buttons form
// their own group whatever else stands beside them.
QWidget* pair(const char* name, QWidget* a, QWidget* b) {
  auto* w = named(new QWidget, name);
  auto* h = new QHBoxLayout(w);
  // Without margins of its own the pair lines up with the controls beside it in the row.
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(a);
  h->addWidget(b);
  return w;
}

// A row that stands indented, as the design's mode buttons stand to the
// right of their explanations.
QHBoxLayout* indented(QWidget* w, int by = 60) {
  // The layout is returned without a parent, so the caller must hand it to addLayout(), which
  // takes ownership and gives the widget its parent.
  auto* h = new QHBoxLayout;
  h->addSpacing(by);
  h->addWidget(w);
  h->addStretch();
  return h;
}

// The bracket that joins "Add them with an empty string" to "Check for
// missing alt attributes": Separator2 up to the box above, Separator1 its
// foot, Separator3 the line on down toward the notes (shown instead of
// Separator2 while the optimizer adds alt attributes).
class Bracket : public QWidget {
 public:
  Bracket() {
    setObjectName("AltBracket");
    // The lines begin at x = 6 and the foot is 16 wide, so they end at 22 and fit within these 24
    // pixels.
    setFixedWidth(24);
    up_ = line("Separator2", QFrame::VLine, this);
    foot_ = line("Separator1", QFrame::HLine, this);
    down_ = line("Separator3", QFrame::VLine, this);
    down_->hide();
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const int mid = height() / 2;
    up_->setGeometry(6, 0, 3, mid + 1);
    foot_->setGeometry(6, mid - 1, 16, 3);
    down_->setGeometry(6, mid, 3, height() - mid);
  }

 private:
  QFrame* up_;
  QFrame* foot_;
  QFrame* down_;
};

// The text ends in a colon because filtersTab() puts the CurrentSite field directly below it.
const char* const kStaticText3 =
    "If you want to exclude certain files and/or folders from being optimized or checked, select "
    "these to put their names in this field. Folders are in bold text to distinguish them from "
    "files.\n\nYou can enter names and select any of the three options below for each web folder "
    "separately. Currently this is:";
const char* const kStaticText5 =
    "In 'Date + Time' mode the modification date and time are compared between the original files "
    "and the duplicate (optimized) files. This mode is most used in practice.\nIn this mode a file "
    "is handled only if the original file was changed at a later date, or at a later time on the "
    "same date, as the duplicate (optimized) file.  New files are always handled.\nOnce a file has "
    "been handled, it will not be handled again, until you change it.";
const char* const kStaticText6 =
    "In 'Today' mode a file can be handled more than once. Only files that have been changed or "
    "created today are handled.";
// The angle brackets of <date> appear on screen because text() sets the plain text format; rich
// text would take them for a tag.
const char* const kStaticText7 =
    "In 'Since <date>' mode a file can be handled more than once if it has been created or "
    "changed either today or since the date specified by you.\nThe default date for the 'Since "
    "<date>' mode is yesterday.";
const char* const kStaticText30 =
    "In 'File Size' mode the size of a web page or a jpeg/png image is compared between the "
    "original file currently being processed and the same file processed in a previous "
    "session.\nThis means that only those web pages and jpeg/png images which actually increased "
    "or decreased in size are handled.\nThe 'File Size' mode is not available for non-optimized "
    "files like GIFs, PDFs, MOVs, SWFs, MP3s, etc.";
const char* const kStaticText27 =
    "The higher the compression level, the more time it takes to compress but it makes the image "
    "size smaller.\nThe image quality is the same at all levels.";

}  // namespace

// Builds the tabs and the bottom bar first and groups the radio buttons last, because the grouping
// finds them by name and they must already be in the window. It connects no signals itself; that
// is left to bind().
void PrefsWindow::createControls() {
  auto* top = new QVBoxLayout(this);
  top->setMenuBar(services_.actions.buildMenuBar(MenuBarKind::Preferences, this));

  tabs_ = named(new QTabWidget, "TabPanel1");
  // The order of these calls sets the tab indexes, from 0 for Filters to 4 for Extra, so a tab
  // inserted in between shifts the index of those after it.
  tabs_->addTab(scrolled(filtersTab()), "Filters");
  tabs_->addTab(scrolled(rerozovarTab()), "Rerozovar");
  tabs_->addTab(scrolled(smartHandlingTab()), "Smart Handling");
  tabs_->addTab(scrolled(miscellaneousTab()), "Miscellaneous");
  tabs_->addTab(scrolled(extraTab()), "Extra");
  top->addWidget(tabs_, 1);
  top->addWidget(bottomBar());

  // The radio buttons that belong together, by the settings table.
  std::map<std::string_view, QButtonGroup*> groups;
  // Radio buttons exclude each other by themselves only under a common parent. DateDefined sits in
  // a widget of its own beside its date fields, so it takes a button group to join it with
  // DateTime, DateToday and FileSize.
  for (const SettingRow& row : SettingsTable::rows()) {
    auto* r = control<QRadioButton>(row.name);
    // Rows whose control is not a radio button give a null pointer here and are passed over.
    if (!r || !row.isRadio()) continue;
    // The reference points into the map itself: the first row of a group finds a null entry and
    // fills it, and later rows of that group find the button group already made.
    QButtonGroup*& g = groups[row.radioGroup];
    // Only the pointer of the string view is passed on, without its length, so group names in the
    // table must end in a zero character, as string literals do.
    if (!g) g = named(new QButtonGroup(this), row.radioGroup.data());
    g->addButton(r);
  }
}

namespace {

// The check boxes beside the buttons, or above them where the window is
// narrower than the row (a screen of 512×300): never cut.
class BottomBar : public QWidget {
 public:
  BottomBar() : row_(new QBoxLayout(QBoxLayout::LeftToRight, this)) { row_->setContentsMargins(0, 0, 0, 0); }
  QBoxLayout* row() const { return row_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // The width of the side-by-side row can be measured only while it lies that way, since the
    // stacked form needs less. The last measurement is kept: with wide_ at 420, a bar of 400
    // stacks and goes back to one row only at 420 or more. Comparing with the stacked minimum
    // instead would make it flip back too early.
    if (row_->direction() == QBoxLayout::LeftToRight) wide_ = row_->minimumSize().width();
    const auto direction = width() < wide_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (direction != row_->direction()) row_->setDirection(direction);
  }

 private:
  QBoxLayout* row_;
  // The row starts out left to right, so the first resize replaces this zero before it is
  // compared.
  int wide_ = 0;
};

}  // namespace

QWidget* PrefsWindow::bottomBar() {
  auto* bar = new BottomBar;
  auto* boxes = new QVBoxLayout;
  boxes->addWidget(check("HelpInfo"));
  boxes->addWidget(check("ShowAdvancedControls"));
  bar->row()->addLayout(boxes);
  auto* h = new QHBoxLayout;
  // The stretch takes the spare width on the left and holds the three buttons at the right edge.
  h->addStretch();
  QPushButton* defaults = button("DefaultPrefButton", "Set &Defaults for This Tab Panel");
  QPushButton* cancel = button("CancelPrefButton", "Cancel");
  QPushButton* save = button("SavePrefButton", "Save");
  // Enter presses Save. This holds wherever the focus is among the buttons, because button() made
  // none of them auto-default.
  save->setDefault(true);
  for (QPushButton* b : {cancel, save}) b->setMinimumWidth(80);
  h->addWidget(defaults);
  h->addWidget(cancel);
  h->addWidget(save);
  bar->row()->addLayout(h, 1);
  return bar;
}

QWidget* PrefsWindow::filtersTab() {
  auto* page = new QWidget;
  auto* h = new QHBoxLayout(page);

  QGroupBox* extensions = group("GroupBox2", "File Extensions");
  auto* ev = new QVBoxLayout(extensions);
  ev->addWidget(text("StaticText1", "Only handle files with any of these file extensions:"));
  auto* list = named(new QListWidget, "FileExtensions");
  list->setAccessibleName("File extensions");
  // Only one extension can be selected at a time, whereas the ExcludedItems list below allows
  // several for its Remove button.
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  ev->addWidget(list, 1);
  ev->addWidget(button("RemoveExtension", "Remove"), 0, Qt::AlignHCenter);
  // The cap keeps this narrow list from growing with the window, so extra width goes to the
  // exclusion box on the right.
  extensions->setMaximumWidth(170);
  h->addWidget(extensions);

  auto* right = new QVBoxLayout;
  QGroupBox* exclude = group("GroupBox4", "Files and/or Folders to Exclude from Being Optimized or Checked");
  auto* g = new QGridLayout(exclude);
  g->addWidget(text("StaticText3", kStaticText3), 0, 0);
  // Four pages each show the current web folder in a field of their own. The names differ
  // (CurrentSite, CurrentSite2, CurrentSite3 and CurrentSite4) so that each can be found by name,
  // and a change of folder has to reach them all.
  g->addWidget(readOnlyField("CurrentSite", "Current web folder"), 1, 0);
  // Row 2 has no control in this column and takes the spare height, which keeps the three check
  // boxes at the bottom. The list on the right spans rows 0 to 2 and grows with it.
  g->setRowStretch(2, 1);
  g->addWidget(check("CaseSensitive"), 3, 0);
  g->addWidget(check("NestedFolders"), 4, 0);
  g->addWidget(check("ApplyOnlyToOptimizing"), 5, 0);
  auto* items = named(new QListWidget, "ExcludedItems");
  items->setAccessibleName("Excluded items");
  items->setSelectionMode(QAbstractItemView::ExtendedSelection);
  g->addWidget(items, 0, 1, 3, 1);
  g->addWidget(button("RemoveItem", " Remove Item(s) from the List"), 3, 1);
  auto* choose = new QHBoxLayout;
  choose->addWidget(button("ExcludeFileButton", "Select File(s)..."));
  choose->addWidget(button("ExcludeFolderButton", "Select Folder..."));
  // The two selection buttons span rows 4 and 5, beside two check boxes. Aligning them to the top
  // keeps them close under the Remove button.
  g->addLayout(choose, 4, 1, 2, 1, Qt::AlignTop);
  g->setColumnStretch(0, 4);
  g->setColumnStretch(1, 5);
  // The list as text: what the program reads; never shown.
  auto* hiddenList = named(new QPlainTextEdit(exclude), "ExcludedFolders");
  // The field has a parent but no place in a layout, so without this call it would appear in the
  // corner of the group box as soon as the window is shown.
  hiddenList->hide();
  right->addWidget(exclude, 1);

  right->addWidget(stack("GroupBox11", "Special Handling",
                         {check("NotCopyInvisibleFiles"), check("ConsiderCase"),
                          check("NotOptimizeSpecialFiles")}));
  h->addLayout(right, 1);
  return page;
}

QWidget* PrefsWindow::rerozovarTab() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  QGroupBox* box = group("GroupBox1", "Optimization Options");
  outer->addWidget(box);
  auto* v = new QVBoxLayout(box);

  auto* site = new QHBoxLayout;
  site->addStretch();
  QLabel* applies = text("StaticText16", "Settings apply to each web folder separately. Currently this is: ", false);
  site->addWidget(applies);
  QLineEdit* current = readOnlyField("CurrentSite2", "Current web folder");
  current->setMinimumWidth(120);
  site->addWidget(current);
  v->addLayout(site);

  // Two columns: the options, and beside some of them what goes with them.
  auto* g = new QGridLayout;
  g->setVerticalSpacing(2);
  // This counter numbers the grid rows for the two helpers below, so the order of the calls is the
  // order on screen. AllCodeXHTML lands in row 0, RemoveBlockCommentsJS with RemoveCSScomments in
  // row 3, and RemoveReturns in row 5. A call inserted in between moves the later ones down.
  int row = 0;
  auto full = [&](QWidget* w) { g->addWidget(w, row++, 0, 1, 2); };
  auto beside = [&](QWidget* a, QWidget* b) {
    // The counter must not advance here, only with the second widget, or the two would end up in
    // different rows.
    g->addWidget(a, row, 0);
    g->addWidget(b, row++, 1);
  };
  // An "Also ..." box and the radio pair that follows it: while the box is
  // hidden (basic settings) the pair takes its place.
  auto also = [&](const char* box, QWidget* radios) {
    // Inside this helper, box is the option's name and hides the group box of the same name
    // outside.
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(check(box));
    h->addWidget(radios);
    h->addStretch();
    return w;
  };
  full(check("AllCodeXHTML"));
  full(check("OptimizeJS"));
  full(check("RemoveCommentsJS"));
  beside(check("RemoveBlockCommentsJS"), check("RemoveCSScomments"));
  beside(check("RemoveCommentsHTML"), check("RemoveMacromediaComments"));
  beside(check("RemoveReturns"),
         also("AlsoNcode", pair("Canvas3", radio("AllReturns"), radio("WasteReturns"))));
  beside(check("RemoveSpace"), also("AlsoTcode", pair("Canvas2", radio("AllTabs"), radio("WasteTabs"))));
  full(check("RemoveRedundantTags"));
  full(check("RemoveOptionalEndTags"));
  full(check("RemoveQuotes"));
  beside(check("OptimizeJPEGimages"), note("StaticText23", "Under the Extra tab you can specify the image quality.", false));
  beside(check("OptimizePNGimages"), note("StaticText29", "Under the Extra tab you can specify the compression level.", false));
  full(check("AddAltAttributesToOpt"));
  full(check("AddWHAttributesToOpt"));
  full(check("EncodeEmail"));
  full(check("QualifyURLs"));
  // Spare width goes to the second column, so the first stays as narrow as its check boxes allow
  // and the companions stand close beside them.
  g->setColumnStretch(1, 1);
  v->addLayout(g);
  v->addStretch();
  return page;
}

QWidget* PrefsWindow::smartHandlingTab() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  QGroupBox* box = group("GroupBox10", "Smart Handling");
  outer->addWidget(box);
  auto* v = new QVBoxLayout(box);

  auto* head = new QHBoxLayout;
  head->addWidget(text("StaticText4", "Smart Handling enables you to handle only your modified files. There are four modes:"), 1);
  QPushButton* faqs = button("FAQs", "Questions and Answers");
  head->addWidget(faqs, 0, Qt::AlignTop);
  v->addLayout(head);

  v->addLayout(indented(radio("DateTime")));
  v->addWidget(text("StaticText5", kStaticText5));
  v->addLayout(indented(radio("DateToday")));
  v->addWidget(text("StaticText6", kStaticText6));

  // The radio button and its three date fields are wrapped in one widget because indented() takes
  // a single widget.
  auto* since = new QWidget;
  auto* sh = new QHBoxLayout(since);
  sh->setContentsMargins(0, 0, 0, 0);
  sh->addWidget(radio("DateDefined"));
  sh->addWidget(popup("DateMonth", "Month"));
  sh->addWidget(popup("DateDay", "Day"));
  auto* year = named(new QLineEdit, "DateYear");
  year->setAccessibleName("Year");
  year->setAlignment(Qt::AlignCenter);
  year->setMaxLength(4);
  // Up to four digits, nothing padded: a year may be typed digit by digit.
  year->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), year));
  // The width is measured from five digits in the field's own font, one more than can be typed,
  // plus 16 pixels.
  year->setFixedWidth(year->fontMetrics().horizontalAdvance("00000") + 16);
  sh->addWidget(year);
  v->addLayout(indented(since));
  v->addWidget(text("StaticText7", kStaticText7));
  v->addLayout(indented(radio("FileSize")));
  v->addWidget(text("StaticText30", kStaticText30));
  v->addStretch();
  auto* realDate = text("RealDateField", "", false);
  // The label goes into no layout, so it is given its parent by hand. That ties its lifetime to
  // the page and lets it be found by name.
  realDate->setParent(box);
  realDate->hide();
  return page;
}

QWidget* PrefsWindow::miscellaneousTab() {
  auto* page = new QWidget;
  auto [left, right] = twoColumns(page);
  left->addWidget(
      stack("GroupBox7", "Starting Up", {check("CheckUpdate"), check("RememberCurrentFunction")}));

  QGroupBox* tags = group("GroupBox3", "Tag Checking Options");
  auto* tg = new QGridLayout(tags);
  tg->setVerticalSpacing(2);
  tg->addWidget(check("AddMissingWHAttributes"), 0, 0, 1, 2);
  tg->addWidget(check("CheckAltAttributes"), 1, 0, 1, 2);
  // The bracket takes the height of this grid row, from which it works out where its lines meet,
  // and its fixed width sets the indent of AddMissingAltAttributes beside it.
  tg->addWidget(new Bracket, 2, 0);
  tg->addWidget(check("AddMissingAltAttributes"), 2, 1);
  tg->addWidget(note("AltStringAdded", qs(kAltNoteText)), 3, 0, 1, 2);
  tg->addWidget(note("WidthHeightAttributesAdded", qs(kWidthHeightNoteText)), 4, 0, 1, 2);
  // Keeping the spare width out of column 0 holds the bracket right next to its check box.
  tg->setColumnStretch(1, 1);
  left->addWidget(tags);

  left->addWidget(stack("GroupBox17", "Link Checking Options",
                        {check("LinkCheckingCase"), check("ExternalLinkChecking"),
                         check("DecodeHexPairs")}));
  left->addWidget(stack("GroupBox12", "Internet Connection", {check("DirectConnect")}));
  left->addStretch();

  right->addWidget(stack(
      "GroupBox25", "Processing Option",
      {check("OptimizeOnlyImages"),
       text("StaticText35", "Setting applies to each web folder separately.  Currently this is: "),
       readOnlyField("CurrentSite4", "Current web folder")}));

  QGroupBox* finishing = group("GroupBox5", "Finishing");
  auto* fg = new QGridLayout(finishing);
  fg->addWidget(check("LiveScroll"), 0, 0, 1, 2);
  fg->addWidget(check("WriteToHistoryLog"), 1, 0, 1, 2);
  fg->addWidget(check("CreatorType"), 2, 0);
  fg->addWidget(popup("CreatorTypeList", "Creator type"), 2, 1);
  fg->addWidget(check("LabelColor"), 3, 0);
  auto* label = new QHBoxLayout;
  label->addWidget(popup("LabelColorList", "Color label"), 1);
  auto* swatch = named(new QFrame, "Canvas1");
  swatch->setFixedSize(36, 16);
  swatch->setFrameShape(QFrame::Box);
  // A plain frame does not fill its background, so without this a colour set in its palette would
  // not show.
  swatch->setAutoFillBackground(true);
  label->addWidget(swatch);
  fg->addLayout(label, 3, 1);
  fg->setColumnStretch(1, 1);
  right->addWidget(finishing);

  right->addWidget(stack("GroupBox18", "Edit Code Window", {check("AutoActivateCodeWindow")}));
  right->addStretch();

  // The level the PNG optimizer reads: follows the compression buttons of
  // the Extra tab, never shown.
  QComboBox* level = popup("PNGcompressionLevel", "PNG compression level");
  // As the box is in no layout, the page must be made its parent here. Its entries still come from
  // the settings table, although the user never sees them.
  level->setParent(page);
  level->hide();
  return page;
}

QWidget* PrefsWindow::extraTab() {
  auto* page = new QWidget;
  auto [left, right] = twoColumns(page);
  left->addWidget(stack("GroupBox16", "Various Options",
                        {check("ViewPageInBrowser"), check("AlwaysDropRecursive"),
                         check("CapDupWebFolderName"), check("ShowFilePaths")}));

  QGroupBox* jpeg = group("GroupBox19", "JPEG Image Quality Index");
  auto* jv = new QVBoxLayout(jpeg);
  auto* scale = new QHBoxLayout;
  scale->addWidget(text("StaticText20", "Low", false));
  // The stretches share the free width 2 : 2 : 1. Leaving the width of the words aside, on the
  // slider's range of 40 to 100 this puts Moderate near 64, High near 88 and Very High at 100. A
  // change of the range calls for new proportions.
  scale->addStretch(2);
  scale->addWidget(text("StaticText21", "Moderate", false));
  scale->addStretch(2);
  scale->addWidget(text("StaticText22", "High", false));
  scale->addStretch(1);
  scale->addWidget(text("StaticText34", "Very High", false));
  jv->addLayout(scale);
  auto* slider = named(new QSlider(Qt::Horizontal), "JPEGquality");
  slider->setAccessibleName("JPEG quality");
  // The slider clamps values to this range, so a quality below 40 would be shown as 40.
  slider->setRange(40, 100);
  slider->setSingleStep(1);
  slider->setPageStep(10);
  // With tracking on, the slider reports each value during a drag and not only on release, so the
  // number below can keep up with it.
  slider->setTracking(true);
  jv->addWidget(slider);
  auto* value = new QHBoxLayout;
  QLabel* index = text("StaticText17", "Quality index:", false);
  value->addWidget(index);
  QLineEdit* shown = readOnlyField("QualityValue", "Quality index");
  shown->setFrame(false);
  shown->setAlignment(Qt::AlignRight);
  // Three characters hold the highest value, 100. The percent sign is a label of its own, which
  // leaves the field with the bare number.
  shown->setMaxLength(3);
  shown->setFixedWidth(shown->fontMetrics().horizontalAdvance("0000") + 6);
  value->addWidget(shown);
  value->addWidget(text("StaticText19", "%", false));
  value->addStretch();
  jv->addLayout(value);
  jv->addWidget(check("ConvertPNG"));
  left->addWidget(jpeg);

  QGroupBox* png = group("GroupBox23", "PNG Compression Level");
  auto* pg = new QGridLayout(png);
  // The three buttons are the visible side of the choice; the level itself is held by the hidden
  // PNGcompressionLevel box on the Miscellaneous page.
  pg->addWidget(radio("CompressLow"), 0, 0);
  pg->addWidget(radio("CompressHigh"), 1, 0);
  pg->addWidget(radio("CompressVeryHigh"), 2, 0);
  pg->addWidget(note("StaticText27", kStaticText27), 0, 1, 3, 1);
  pg->setColumnStretch(1, 1);
  left->addWidget(png);
  left->addStretch();

  QGroupBox* font = group("GroupBox6", "Font Size of Main Window Logs");
  auto* fh = new QHBoxLayout(font);
  fh->addWidget(radio("FontSize10"));
  fh->addWidget(radio("FontSize11"));
  fh->addWidget(radio("FontSize12"));
  right->addWidget(font);

  QGroupBox* code = group("GroupBox24", "Adding Google Analytics or Other Code");
  auto* cv = new QVBoxLayout(code);
  cv->addWidget(text("StaticText32", "Below you can enter code for each web folder separately. Currently this is:"));
  cv->addWidget(readOnlyField("CurrentSite3", "Current web folder"));
  auto* analytics = named(new QPlainTextEdit, "AnalyticsCode");
  analytics->setAccessibleName("Code to add");
  // Tab moves on to the next control instead of typing a tab character, so keyboard users are not
  // caught in the field. Pasted code keeps its tabs.
  analytics->setTabChangesFocus(true);
  // Long code lines scroll sideways, so a line break seen here is one that is really in the code.
  analytics->setLineWrapMode(QPlainTextEdit::NoWrap);
  cv->addWidget(analytics, 1);
  // The sentence is left open on purpose: the radio buttons in the row below, BodyTag and HeadTag,
  // finish it.
  cv->addWidget(text("putAnalyticsCode", "Your code will be put just before the", false));
  auto* where = new QHBoxLayout;
  where->addWidget(radio("BodyTag"));
  where->addWidget(radio("HeadTag"));
  where->addStretch();
  cv->addLayout(where);
  // The code box takes all the spare height of this column, which is why the column needs no
  // closing stretch as the left one does.
  right->addWidget(code, 1);

  QGroupBox* restore = group("GroupBox22", "Restoring Returns in Optimized Code");
  auto* rv = new QVBoxLayout(restore);
  rv->addWidget(text("StaticText25", "To restore most returns in an optimized web page, press the 'Open Web Page' button."));
  rv->addWidget(button("OpenOptimizedFile", "Open Web Page..."), 0, Qt::AlignHCenter);
  right->addWidget(restore);
  return page;
}

}  // namespace trimora::ui
