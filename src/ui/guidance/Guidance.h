#pragma once
// The help windows, one of each at a time: the manual, the quick start,
// the questions and answers and the About window. Each is made hidden on
// first use, with the main menu bar (the way back to a closed main window),
// and goes when it is closed; the next use makes a new one.
// Help > Manual, Help > Quick Start, Help > About Trimora and
// File > Print Manual are carried out here.
//
//   Guidance guidance(services);        // after the shared menu items
//   guidance.showQuickStart();          // "Open Quick Start" after a first duplicate
//   guidance.showQuestionsAnswers();    // the preferences' "Questions and Answers"

#include <QObject>
#include <QPointer>

#include "ui/guidance/ManualPrinting.h"

namespace trimora::ui {

struct UiServices;
class AboutTMR;
class ManualWindow;
class QuestionsAnswers;
class QuickStart;

class Guidance : public QObject {
  Q_OBJECT
 public:
  explicit Guidance(UiServices& services, QObject* parent = nullptr);
  ~Guidance() override;

  // The window the print dialog and the About window open over.
  void setParentWindow(QWidget* window) { parent_ = window; }

  ManualWindow* manualWindow();
  QuickStart* quickStart();
  QuestionsAnswers* questionsAnswers();
  AboutTMR* aboutWindow();

  void showManual();
  void showQuickStart();
  void showQuestionsAnswers();
  void showAbout();
  // The page setup and the print dialog, then the manual as the manual
  // window shows it.
  void printManual();
  ManualPrinting& printing() { return printing_; }

 private:
  UiServices& services_;
  QPointer<QWidget> parent_;
  QPointer<ManualWindow> manual_;
  QPointer<QuickStart> quickStart_;
  QPointer<QuestionsAnswers> questions_;
  QPointer<AboutTMR> about_;
  QtPrintDialogs printDialogs_;
  ManualPrinting printing_;
};

}  // namespace trimora::ui
