// Reset Configuration's question as the user meets it, in the real message
// box: its check box gives the full reset without the Alt key (which most
// window managers take for themselves), and Escape or the close box
// resets nothing.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "app/MainPrefs.h"
#include "app/ResetConfiguration.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Trash.h"
#include "support/ScopedEnv.h"
#include "ui/Mnemonics.h"
#include "ui/TestServices.h"
#include "ui/app/QtDialogs.h"
#include "ui/main/MainWindow.h"
#include "ui/main/QuitPart.h"
#include "ui/main/StartupPart.h"

namespace trimora::ui {

namespace {

// Once the reset's message box is up, hands it to `answer`.
void whenTheBoxShows(std::function<void(QMessageBox*)> answer) {
  // Must be armed before the question is opened: the box holds the caller, and its event loop
  // fires this timer. `answer` is copied because the caller's function object may be gone by then.
  QTimer::singleShot(10, [answer] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return answer(box);
    // No box yet: tries again 10 ms later. After an answer nothing is armed, so each question
    // needs a call of its own.
    whenTheBoxShows(answer);
  });
}

// Compares captions without their mnemonic marks, which the shown text may contain. Gives null
// when no button matches.
QAbstractButton* buttonOf(QMessageBox* box, const char* caption) {
  for (QAbstractButton* b : box->buttons())
    if (withoutMnemonic(b->text()) == QLatin1String(caption)) return b;
  return nullptr;
}

// A main window with real dialogs over a temporary home, preferences file and trash, so that a
// reset can truly move folders and ask to quit. SetUp fills the state before the window opens and
// starts up.
class ResetQuestionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.preferencesFolder = home.path() + "config/Trimora/";
    ASSERT_TRUE(platform::makeDirectories(state.preferencesFolder, 0700));
    // Created means there was no file before, so each test starts from fresh preferences.
    ASSERT_EQ(state.AppPrefs.load(state.preferencesFolder, "Trimora Preferences"),
              PrefFileItem::Load::Created);
    state.homeFolder = home.path() + "home/";
    output = state.homeFolder + "Sites/Rerozovar Output/";
    ASSERT_TRUE(platform::makeDirectories(output + "shop", 0755));
    state.RerozovarOutputPath = output;
    state.AppPrefs.writeItemString(MainPrefs::kGeneral, "Current Web Folder Path",
                                   state.homeFolder + "Sites/shop/");
    window = std::make_unique<MainWindow>(t.services);
    window->open();
    window->part<StartupPart>()->startUp();
    // Records the exit code in place of ending the program, which would take the test down with
    // it.
    window->part<QuitPart>()->setExit([this](int code) { exitCode = code; });
    state.WelcomeVisible = false;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // exitCode is declared after window and would be destroyed before it, while the exit callback
  // writes to it. Closing the window here lets it go with all members still alive.
  void TearDown() override { window.reset(); }
  std::string fileText() const {
    std::string text;
    platform::readFile(state.AppPrefs.path(), text);
    return text;
  }

  TestServicesWith<QtDialogs> t;
  AppState& state = t.state;
  Actions& actions = t.actions;
  platform::TempFolder home;
  // Sends the trash into the temporary folder, away from the user's own. It uses home.path(), so
  // it must stay declared after home.
  testing::ScopedEnv trash{"XDG_DATA_HOME", home.path() + "data"};
  std::unique_ptr<MainWindow> window;
  std::string output;
  // Empty means that no exit was asked for, which a plain 0 could not tell apart from a normal
  // exit.
  std::optional<int> exitCode;
};

}  // namespace

TEST_F(ResetQuestionTest, EscapeAndTheCloseBoxResetNothingEvenWithTheBoxTicked) {
  // The first answer leaves the check box alone; the second ticks it and then closes, so a tick
  // without OK must count for nothing.
  const std::function<void(QMessageBox*)> answers[] = {
      [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); },
      [](QMessageBox* box) {
        if (QCheckBox* every = box->checkBox()) every->click();
        box->close();  // the close box
      },
  };
  for (const auto& answer : answers) {
    whenTheBoxShows(answer);
    // Returns once the answer has closed the box, so the checks below see the final state.
    actions.action("ConfigureResetPreferencesFile")->trigger();
    EXPECT_TRUE(platform::isDirectory(output + "shop"));
    EXPECT_FALSE(platform::exists(platform::homeTrashFolder() + "files"));
    EXPECT_FALSE(exitCode);
    EXPECT_FALSE(state.isQuitting);
    EXPECT_FALSE(state.ResetPrefs);
  }
}

TEST_F(ResetQuestionTest, TheCheckBoxGivesTheFullResetWithoutTheAltKey) {
  bool offered = false;
  whenTheBoxShows([&](QMessageBox* box) {
    QCheckBox* every = box->checkBox();
    if (!every) {
      ADD_FAILURE() << "no check box in the question";
      // Cancels before leaving, since a box left open would keep trigger() from returning.
      return buttonOf(box, "Cancel")->click();
    }
    EXPECT_EQ(withoutMnemonic(every->text()), QString::fromUtf8(kFullResetCheckBox));
    EXPECT_FALSE(every->isChecked());
    EXPECT_EQ(box->text(), QString::fromUtf8(kResetMessage));
    // Set only after the checks above have run, so the test can tell that the question was really
    // met.
    offered = true;
    QTest::mouseClick(every, Qt::LeftButton);
    QTest::mouseClick(buttonOf(box, "OK"), Qt::LeftButton);
  });
  actions.action("ConfigureResetPreferencesFile")->trigger();
  EXPECT_TRUE(offered);
  EXPECT_FALSE(platform::exists(output));
  // The output folder is moved to the trash with its contents, not deleted: "shop" is still inside
  // it.
  EXPECT_TRUE(platform::isDirectory(platform::homeTrashFolder() + "files/Rerozovar Output/shop"));
  ASSERT_TRUE(exitCode);
  EXPECT_EQ(fileText(), "\n") << "every preference back to its default";
}

}  // namespace trimora::ui
