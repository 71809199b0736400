/*
 * Checks how prefsHelpTag finds the help text of a control and chooses between its normal and its
 * disabled wording. The state passed in defaults to an enabled control with help tags on, so a
 * case names just the fields that differ. The result is an empty string when help tags are off or
 * the control has no tag. The last test walks the whole table of tags instead of single lookups.
 */
#include "settings/PrefsHelpTags.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "settings/SettingsTable.h"

namespace trimora {
namespace {

TEST(PrefsHelpTags, OnlyWhileHelpTagsAreOn) {
  for (const PrefsHelpTag& tag : prefsHelpTags())
    EXPECT_EQ(prefsHelpTag(tag.control, {.helpTagsOn = false}), "") << tag.control;
  // Help tags are on in this state; the result is empty because these two controls have no tag.
  EXPECT_EQ(prefsHelpTag("OptimizeJS", {}), "");
  EXPECT_EQ(prefsHelpTag("GroupBox1", {}), "");
}

TEST(PrefsHelpTags, ADisabledControlSaysWhy) {
  struct Case {
    const char* control;
    PrefsHelpTagState state;
    const char* text;
  };
  // AddMissingAltAttributes can be disabled for two reasons, and checkAltOn tells them apart:
  // while it is on, optimizing is named as the cause, and while it is off, the unchecked alt check
  // is.
  const Case cases[] = {
      {"AllReturns", {.enabled = false},
       "Currently disabled because the Remove Returns checkbox has not been checked."},
      {"AllReturns", {},
       "Remove all returns, resulting in maximum savings and making your code very difficult to "
       "be read by humans."},
      {"RemoveQuotes", {.enabled = false},
       "Currently disabled because 'Treat all code as XHTML' has been checked."},
      {"AddMissingAltAttributes", {.enabled = false},
       "Currently disabled because missing Alt attributes are added to the IMG and AREA tags "
       "while optimizing."},
      {"AddMissingAltAttributes", {.enabled = false, .checkAltOn = false},
       "Currently disabled because 'Check for missing alt attributes' has not been checked."},
      {"CheckUpdate", {.enabled = false},
       "Currently disabled because the Cable/ADSL/VDSL/T1/T3 checkbox under the Miscellaneous tab "
       "of Preferences has not been checked."},
      // A control with only one text keeps it while disabled.
      {"DirectConnect", {.enabled = false},
       "This checkbox must be checked if you are permanently connected to the Internet via Cable, "
       "ADSL, VDSL, T1 or T3. Do not check it if you have a dialup connection."},
      {"AlsoNcode", {},
       "Remove \"\\n\" from FluxBB code. The radio buttons next to this checkbox are not relevant "
       "in this case."},
  };
  for (const Case& c : cases) EXPECT_EQ(prefsHelpTag(c.control, c.state), c.text) << c.control;
}

TEST(PrefsHelpTags, EveryTagBelongsToAControlAndSpeaksOfThisSystem) {
  // Controls that may have a tag without being a row of the settings table. The tag of a new
  // button has to be entered here, or the test fails.
  const char* buttons[] = {"SavePrefButton",    "CancelPrefButton",  "DefaultPrefButton",
                           "RemoveExtension",   "RemoveItem",        "ExcludeFileButton",
                           "OpenOptimizedFile", "CurrentSite",       "CurrentSite2",
                           "CurrentSite3",      "CurrentSite4",      "JPEGquality"};
  for (const PrefsHelpTag& tag : prefsHelpTags()) {
    SCOPED_TRACE(tag.control);
    const bool isButtonOrField =
        std::find(std::begin(buttons), std::end(buttons), tag.control) != std::end(buttons);
    EXPECT_TRUE(isButtonOrField || SettingsTable::find(tag.control));
    // A tag without a disabled wording passes, since nothing is found in an empty string.
    for (std::string_view text : {tag.text, tag.disabled}) {
      for (std::string_view mac : {"Command", "Apple key", "Finder", "Safari", "Mac OS"})
        EXPECT_EQ(text.find(mac), std::string_view::npos) << mac;
      EXPECT_EQ(text.find('\t'), std::string_view::npos);
    }
  }
}

}  // namespace
}  // namespace trimora
