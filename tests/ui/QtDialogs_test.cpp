#include "ui/app/QtDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <vector>
#include <thread>

#include "app/Dialogs.h"
#include "ui/TestApp.h"
#include "ui/app/DialogOwner.h"

namespace trimora::ui {

namespace {
QMessageBox* openBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
  return nullptr;
}

QStringList captions(QMessageBox* box) {
  QStringList out;
  for (QAbstractButton* b : box->buttons()) out << b->text();
  out.sort();
  return out;
}

// Once the box is up, remembers its texts and presses the button captioned
// `press`.
struct Presser {
  explicit Presser(const char* caption) : press(QString::fromUtf8(caption)) {}
  QString press;
  QStringList seen;
  QString text, informative;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool done = false;

  void poll() {
    if (QMessageBox* box = openBox()) {
      seen = captions(box);
      text = box->text();
      informative = box->informativeText();
      icon = box->icon();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == press) {
          done = true;
          b->click();
          return;
        }
    }
    QTimer::singleShot(10, [this] { poll(); });
  }
};
}  // namespace

TEST(QtDialogs, OnTheUiThreadReportsTheButtonPressed) {
  testApp();
  QtDialogs dialogs;
  struct Case { const char* press; bool third; DialogButton want; };
  const Case cases[] = {
      {"Save", true, DialogButton::Action},
      {"Cancel", true, DialogButton::Cancel},
      {"Don't Save", true, DialogButton::Third},
      {"Stop", false, DialogButton::Cancel},
  };
  for (const auto& c : cases) {
    DialogRequest r;
    r.message = "Do you want to save your settings in Preferences?";
    r.actionCaption = "Save";
    r.showCancel = true;
    if (c.third) {
      r.showThird = true;
      r.thirdCaption = "Don't Save";
    } else {
      r.cancelCaption = "Stop";
    }
    r.icon = 1;
    Presser presser(c.press);
    QTimer::singleShot(0, [&] { presser.poll(); });
    EXPECT_EQ(dialogs.show(r), c.want) << c.press;
    EXPECT_TRUE(presser.done);
    EXPECT_EQ(presser.text, QString::fromStdString(r.message));
    EXPECT_EQ(presser.icon, QMessageBox::Warning);
    EXPECT_EQ(presser.seen.size(), c.third ? 3 : 2);
  }
}

TEST(QtDialogs, AWorkerWaitsForTheAnswerGivenOnTheUiThread) {
  testApp();
  QtDialogs dialogs;
  // One poller answers both boxes: the second can open inside the same turn
  // of the event loop in which the first closed, before the test loop runs.
  struct Box {
    QStringList seen;
    QString informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
  };
  std::vector<Box> boxes;
  const QStringList presses{"Quit", "Cancel"};
  QTimer poller;  // stops with the test
  QObject::connect(&poller, &QTimer::timeout, [&] {
    QMessageBox* box = openBox();
    if (!box || boxes.size() >= static_cast<std::size_t>(presses.size())) return;
    boxes.push_back({captions(box), box->informativeText(), box->icon()});
    for (QAbstractButton* b : box->buttons())
      if (b->text() == presses[static_cast<int>(boxes.size()) - 1]) {
        b->click();
        return;
      }
  });
  poller.start(10);

  std::atomic<bool> finished{false};
  bool result = true;
  std::thread worker([&] {
    MessageModule::Message(dialogs, "You may not do that.", "Because.", "Quit", 2);
    bool flag = false;
    result = ConfirmModule::Confirm(dialogs, flag, "Go on?", "", "", "", 0);
    finished = true;
  });

  // The worker's boxes are answered only while events are pumped, so the
  // loop never gives up while it waits.
  while (!finished) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  worker.join();
  poller.stop();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].informative, "Because.");
  EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
  EXPECT_EQ(boxes[0].seen, QStringList{"Quit"});
  EXPECT_EQ(boxes[1].seen, (QStringList{"Cancel", "OK"}));
  EXPECT_FALSE(result);
}

// A message names files and folders: "<b>site" shows as it is, in the
// message and in its explanation.
TEST(QtDialogs, NamesInAMessageShowAsTheyAre) {
  testApp();
  QtDialogs dialogs;
  DialogRequest r;
  r.message = "Could not find the file \"<b>site/a.html\".";
  r.explanation = "It was in <i>old</i>.";
  QStringList markup;
  bool pressed = false;
  QTimer poller;
  QObject::connect(&poller, &QTimer::timeout, [&] {
    QMessageBox* box = openBox();
    if (!box || pressed) return;
    for (QLabel* l : box->findChildren<QLabel*>())
      if (!l->text().isEmpty() &&
          (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))))
        markup << l->text();
    pressed = true;
    box->buttons().front()->click();
  });
  poller.start(10);
  EXPECT_EQ(dialogs.show(r), DialogButton::Action);
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(markup.isEmpty()) << markup.join(" | ").toStdString();
}

TEST(QtDialogs, AQuestionOpensOverTheWindowInFrontNotOverAHiddenOne) {
  testApp();
  QWidget main;  // hidden, as while the first-run wizard shows
  QWidget wizard;
  wizard.setWindowTitle("wizard");
  wizard.show();
  wizard.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
  QtDialogs dialogs;
  dialogs.setParentWindow(&main);
  QWidget* over = nullptr;
  QTimer::singleShot(0, [&] {
    if (QMessageBox* box = openBox()) {
      over = box->parentWidget();
      box->buttons().front()->click();
    }
  });
  DialogRequest r;
  r.message = "Your web folder holds no page.";
  dialogs.show(r);
  EXPECT_EQ(over, &wizard);
  EXPECT_EQ(dialogOwner(&main), &wizard);
  wizard.hide();
  EXPECT_EQ(dialogOwner(&main), nullptr) << "no window shown: the dialog stands on its own";
}

}  // namespace trimora::ui

namespace trimora::ui {

// The notice that follows a question (the save's failure after "Continue")
// opens over the window that asked, also while the window manager has not
// yet given the keyboard back to it, or gives it to another window first.
TEST(QtDialogs, ANoticeAfterAQuestionOpensOverTheWindowThatAsked) {
  testApp();
  QWidget main;
  main.setWindowTitle("main");
  main.show();
  QWidget editor;
  editor.setWindowTitle("editor");
  editor.show();
  editor.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
  QtDialogs dialogs;
  dialogs.setParentWindow(&main);
  std::vector<QWidget*> over;
  QTimer poller;
  QObject::connect(&poller, &QTimer::timeout, [&] {
    if (QMessageBox* box = openBox(); box && box->isVisible()) {
      over.push_back(box->parentWidget());
      box->buttons().front()->click();
    }
  });
  poller.start(5);
  DialogRequest question;
  question.message = "You are about to save the changes to the original file.";
  question.showCancel = true;
  DialogRequest notice;
  notice.message = "Could not overwrite existing file. Changes have not been saved.";
  for (const bool focusMovesAway : {false, true}) {
    SCOPED_TRACE(focusMovesAway ? "the keyboard went to the main window" : "no window active yet");
    over.clear();
    dialogs.show(question);
    // What the window manager has done when the box is gone, before the
    // event loop runs again.
    QApplication::setActiveWindow(focusMovesAway ? &main : nullptr);
    dialogs.show(notice);
    ASSERT_EQ(over.size(), 2u);
    EXPECT_EQ(over[0], &editor);
    EXPECT_EQ(over[1], &editor) << "the notice opened over " << over[1]->windowTitle().toStdString();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
  }
}

}  // namespace trimora::ui
