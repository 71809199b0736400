/*
 * Runs Confirm and Message against scripted dialogs, which answer with preset buttons and keep the
 * requests, so both the result and what was asked can be checked. Confirm's flag works in both
 * directions: on entry it decides whether a third button is shown, and pressing that button sets
 * it to false.
 */
#include "app/Dialogs.h"

#include <gtest/gtest.h>

#include "app/ScriptedDialogs.h"

namespace trimora {

TEST(Confirm, ThreeButtonProtocol) {
  struct Case {
    bool flagBefore;
    DialogButton pressed;
    bool result;
    bool flagAfter;
  };
  const Case cases[] = {
      {false, DialogButton::Action, true, false},
      {false, DialogButton::Cancel, false, false},
      {true, DialogButton::Action, true, true},
      {true, DialogButton::Cancel, false, true},
      {true, DialogButton::Third, false, false},
      {true, DialogButton::None, false, true},
  };
  for (const auto& c : cases) {
    ScriptedDialogs dialogs{c.pressed};
    bool flag = c.flagBefore;
    // Cancel and the third button both return false, so with three buttons a caller must read the
    // flag to tell them apart. None counts as Cancel: false, flag untouched.
    EXPECT_EQ(ConfirmModule::Confirm(dialogs, flag, "Save?", "", "Save", "Don't Save", 1), c.result);
    EXPECT_EQ(flag, c.flagAfter) << "flag before " << c.flagBefore;
    ASSERT_EQ(dialogs.count(), 1u);
    const DialogRequest r = dialogs.shown()[0];
    EXPECT_TRUE(r.showCancel);
    // "Don't Save" changes its place with the flag: it captions the third button when there is
    // one, otherwise the cancel button.
    EXPECT_EQ(r.showThird, c.flagBefore);
    if (c.flagBefore) {
      EXPECT_EQ(r.thirdCaption, "Don't Save");
      EXPECT_EQ(r.cancelCaption, "");  // the dialog's own caption
    } else {
      EXPECT_EQ(r.cancelCaption, "Don't Save");
    }
  }
}

TEST(Confirm, DefaultCaptionsAndNotice) {
  ScriptedDialogs dialogs{DialogButton::Cancel};
  bool flag = false;
  EXPECT_FALSE(ConfirmModule::Confirm(dialogs, flag, "Go on?", "", "", "", 0));
  EXPECT_EQ(dialogs.shown()[0].actionCaption, "OK");
  EXPECT_EQ(dialogs.shown()[0].cancelCaption, "Cancel");

  MessageModule::Message(dialogs, "Done.", "", "", 0);
  MessageModule::Message(dialogs, "Stopped.", "Why", "Cancel", 2);
  // Requests are kept in order: index 0 is Confirm's, 1 and 2 are the two messages.
  const auto shown = dialogs.shown();
  EXPECT_EQ(shown[1].actionCaption, "OK");
  EXPECT_FALSE(shown[1].showCancel);
  EXPECT_FALSE(shown[1].showThird);
  EXPECT_EQ(shown[2].actionCaption, "Cancel");
  EXPECT_EQ(shown[2].explanation, "Why");
  EXPECT_EQ(shown[2].icon, 2);
}

}  // namespace trimora
