/*
 * Checks the help tag texts of the main window. The stored preference is first turned into an
 * on/off value; then mainWindowHelpTag picks a text from a control's name and a HelpTagState,
 * where an empty text means no tag. Switching the tags off overrides whatever else the state says.
 */
#include "app/HelpTags.h"

#include <gtest/gtest.h>

#include <functional>

namespace trimora {

TEST(HelpTags, OnlyTheStoredWordFalseTurnsThemOff) {
  // The comparison ignores letter case but takes the whole text: "false " with a blank after it
  // leaves the tags on, and so does an empty value.
  for (const char* off : {"false", "FALSE", "fAlSe"}) EXPECT_FALSE(helpTagsOnFromStored(off)) << off;
  for (const char* on : {"", "true", "no", "0", "false "}) EXPECT_TRUE(helpTagsOnFromStored(on)) << on;
}

TEST(HelpTags, TextsFollowTheStateOfTheirControl) {
  struct Case {
    const char* control;
    // Changes only the fields that matter to the case; an empty function tests the default state,
    // in which tags are on, Smart Handling is enabled and doRecursive is not.
    std::function<void(HelpTagState&)> set;
    const char* text;
  };
  // For SmartHandlingOn the disabled text needs its own state field as well as the file scope. The
  // web folder menu gets a tag from two rows on, but none with a single row.
  const Case cases[] = {
      {"SmartModeDisplay", [](HelpTagState&) {},
       "Currently disabled because the 'Smart Handling' checkbox has not been checked."},
      {"SmartModeDisplay",
       [](HelpTagState& s) {
         // Both fields count: the first selects the enabled text, the second is quoted inside it,
         // here as 'Today'.
         s.smartModeDisplayEnabled = true;
         s.smartModeText = "Today";
       },
       "You can change the Smart Handling Mode by clicking on 'Today'. For details see the Smart "
       "Handling tab in Preferences."},
      {"cursorMac", [](HelpTagState& s) { s.fileScope = true; },
       "Currently disabled because Smart Handling does not make sense when you select a file."},
      {"SmartHandlingOn", [](HelpTagState& s) { s.smartHandlingEnabled = false; s.fileScope = true; },
       "Currently disabled because Smart Handling does not make sense when you select a file."},
      {"SmartHandlingOn", [](HelpTagState&) {},
       "The Smart Handling option enables you to automatically handle only your modified files. For "
       "details see the Smart Handling tab in Preferences."},
      {"doRecursive", [](HelpTagState&) {},
       "Currently disabled because the 'Folder' radio button has not been checked."},
      {"doRecursive", [](HelpTagState& s) { s.doRecursiveEnabled = true; },
       "Optimize or check files also in subfolders of a selected folder."},
      {"SameAgainButton", [](HelpTagState&) {},
       "Currently disabled. Read more in the chapter 'Same Again Button' of the Manual."},
      {"CurrentWebFolderMenu", [](HelpTagState& s) { s.webFolderRows = 1; }, ""},
      {"CurrentWebFolderMenu", [](HelpTagState& s) { s.webFolderRows = 2; },
       "You can change the Web Folder Menu by choosing any of the first five commands from the "
       "Configure menu. You can also right-click this menu."},
      {"Triangle", [](HelpTagState& s) { s.noTriangleTag = true; }, ""},
      {"HelpWindowInfo", [](HelpTagState&) {},
       "Activate the help tags that appear when you move the pointer over controls that need some "
       "explanation."},
      {"SelectButton", [](HelpTagState&) {}, ""},
      // With the box unchecked every control is without a tag.
      {"SinceButton", [](HelpTagState& s) { s.helpTagsOn = false; }, ""},
      {"OutputPathString", [](HelpTagState& s) { s.helpTagsOn = false; }, ""},
      {"HelpWindowInfo", [](HelpTagState& s) { s.helpTagsOn = false; }, ""},
  };
  for (const Case& c : cases) {
    // A new state for each case, so that no change carries over into the next one.
    HelpTagState s;
    c.set(s);
    EXPECT_EQ(mainWindowHelpTag(c.control, s), c.text) << c.control;
  }
}

}  // namespace trimora
