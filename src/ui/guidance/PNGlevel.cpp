/*
 * Offers to repeat an optimize run at a higher PNG level. offerPngLevel shows the dialog modally
 * and afterwards records that it was shown. "Try It" closes the dialog and then calls the caller's
 * start function, handing it a small function that sets the level in whatever Settings it is
 * given; the dialog itself changes no settings.
 */
#include "ui/guidance/PNGlevel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "ui/app/Fonts.h"
#include "ui/app/Keyboard.h"

namespace trimora::ui {

namespace {
// The PNG optimizer's level index for "Level 3".
constexpr long long kLevel3 = 2;
}  // namespace

QString PNGlevel::adviceText(long long totalWebPercent) {
  QString text = QStringLiteral(
      "If you want to get an even higher savings percentage, you may select 'PNG Compression "
      "Level 3' in Preferences, under the Extra tab. However, optimizing your web folder could "
      "take twice as long then.\n\n"
      "Click the 'Try It' button to optimize your web folder again, with Level 3 selected only "
      "for this occasion.\n"
      "Remember that the current savings percentage for bytes is totalWebPerc.\n          ");
  // 12 is the length of the placeholder "totalWebPerc" and must change along with it. A percentage
  // of 37 makes the sentence end in "bytes is 37."
  const qsizetype at = text.indexOf(QLatin1String("totalWebPerc"), 0, Qt::CaseInsensitive);
  return text.replace(at, 12, QString::number(totalWebPercent));
}

// CustomizeWindowHint with only the title leaves out the close box, so the dialog is left by its
// buttons or Escape.
PNGlevel::PNGlevel(long long totalWebPercent, StartRunWith startRun, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      startRun_(std::move(startRun)) {
  setObjectName(QStringLiteral("PNGlevel"));
  setWindowTitle(QStringLiteral("Try a Higher PNG Compression Level"));

  auto* advice = new QLabel(adviceText(totalWebPercent), this);
  advice->setObjectName(QStringLiteral("StaticText1"));
  advice->setWordWrap(true);
  advice->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* once = new QLabel(QStringLiteral("This message is only shown once."), this);
  once->setObjectName(QStringLiteral("StaticText2"));
  changeFontSize(once, -1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("PushButton2"));
  // Keeps Return on "Try It" even while Cancel has the focus.
  cancel->setAutoDefault(false);
  auto* tryIt = new QPushButton(QStringLiteral("Try It"), this);
  tryIt->setObjectName(QStringLiteral("PushButton1"));
  tryIt->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(once);
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addSpacing(10);
  buttons->addWidget(tryIt);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 16);
  layout->addWidget(advice, 1);
  layout->addLayout(buttons);

  connect(tryIt, &QPushButton::clicked, this, &PNGlevel::PushButton1_Action);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  keyboardWalk(this);
  // Grows beyond 670 x 150 when a larger font needs the room, as the user cannot resize the
  // window.
  setFixedSize(QSize(670, 150).expandedTo(sizeHint()));
}

void PNGlevel::PushButton1_Action() {
  // The advice goes first: no run starts under a question.
  accept();
  // An empty function is allowed and starts nothing. The result is dropped: the dialog has already
  // closed, and the offer counts as made either way.
  if (startRun_) startRun_([](Settings& s) { s.set("PNGcompressionLevel", kLevel3); });
}

void offerPngLevel(AppState& state, QWidget* parent, long long totalWebPercent,
                   StartRunWith startRun) {
  PNGlevel advice(totalWebPercent, std::move(startRun), parent);
  advice.exec();
  // Reached after either button. With "Try It" the start function has already returned by now,
  // since it is called from within exec().
  state.AppPrefs.writeItemBoolean("Starting Up", "LevelMessage", false);
}

}  // namespace trimora::ui
