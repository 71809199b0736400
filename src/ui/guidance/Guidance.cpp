/*
 * Makes each help window when it is first asked for and keeps it in a QPointer, which turns null
 * when the window is destroyed, so the next request builds a fresh one. The constructor ties the
 * menu commands to the show methods, which fetch the window and bring it to the front. Printing
 * goes straight to the print helper and needs no manual window.
 */
#include "ui/guidance/Guidance.h"

#include "ui/app/UiServices.h"
#include "ui/guidance/AboutTMR.h"
#include "ui/guidance/GuidanceTexts.h"
#include "ui/guidance/ManualWindow.h"
#include "ui/guidance/QuestionsAnswers.h"
#include "ui/guidance/QuickStart.h"

namespace trimora::ui {

namespace {
void bringUp(QWidget* w) {
  // Showing alone does not bring forward a window that is already open behind others; raise and
  // activateWindow do that.
  w->show();
  w->raise();
  w->activateWindow();
}
}  // namespace

Guidance::Guidance(UiServices& services, QObject* parent)
    : QObject(parent), services_(services), printing_(services.dialogs, printDialogs_) {
  Actions& actions = services_.actions;
  actions.setHandler("HelpShowManual", [this] { showManual(); });
  actions.setHandler("HelpQuickStart", [this] { showQuickStart(); });
  actions.setHandler("AppleAboutTMR", [this] { showAbout(); });
  actions.setHandler("FilePrintManual", [this] { printManual(); });
}

Guidance::~Guidance() {
  // Windows already gone have null pointers here, and deleting null does nothing. That covers an
  // About window destroyed along with its parent.
  for (QWidget* w : std::initializer_list<QWidget*>{manual_, quickStart_, questions_, about_})
    delete w;
}

ManualWindow* Guidance::manualWindow() {
  if (!manual_) {
    manual_ = new ManualWindow(services_.state, services_.dialogs);
    services_.actions.addMainMenuBar(manual_);
  }
  return manual_;
}

QuickStart* Guidance::quickStart() {
  if (!quickStart_) {
    quickStart_ = new QuickStart(services_.state, services_.dialogs, services_.files);
    services_.actions.addMainMenuBar(quickStart_);
  }
  return quickStart_;
}

QuestionsAnswers* Guidance::questionsAnswers() {
  if (!questions_) {
    questions_ = new QuestionsAnswers;
    services_.actions.addMainMenuBar(questions_);
  }
  return questions_;
}

AboutTMR* Guidance::aboutWindow() {
  if (!about_) {
    about_ = new AboutTMR(services_.state, services_.dialogs, services_.desktop, parent_);
    // Unlike the other three, this window gets no menu bar; it is only registered with the
    // actions.
    services_.actions.registerWindow(about_, FrontWindow::Other);
  }
  return about_;
}

void Guidance::showManual() { bringUp(manualWindow()); }
void Guidance::showQuickStart() { bringUp(quickStart()); }
void Guidance::showQuestionsAnswers() { bringUp(questionsAnswers()); }
void Guidance::showAbout() { bringUp(aboutWindow()); }

void Guidance::printManual() { printing_.printManual(parent_); }

}  // namespace trimora::ui
