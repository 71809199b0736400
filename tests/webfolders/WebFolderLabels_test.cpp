/*
 * Tests two parts that work on plain values: whether a typed label may stand beside the labels
 * already taken, and how a new row order is built one pick at a time. The label tests pass the
 * typed text, the taken labels and a case flag to checkLabel, then compare the returned kind and
 * wording. The order test keeps one object for a whole pass, so its steps depend on the picks
 * before them.
 */
#include "webfolders/WebFolderLabels.h"

#include <gtest/gtest.h>

#include "webfolders/WebFolderOrder.h"

namespace trimora::webfolders {
namespace {

using Kind = LabelVerdict::Kind;

TEST(WebFolderLabels, LabelsAreJudgedByCharactersAndByTheirComparisonKey) {
  const std::vector<std::string> labels = {"Shop", "My-Site", "MySite2"};
  struct Case {
    const char* typed;
    bool caseSensitive;
    Kind kind;
  };
  // Underscores fall together with blanks and hyphens, so "My_Site" meets "My-Site". The flag
  // decides about "shop": refused beside "Shop" when false, accepted when true.
  const std::vector<Case> cases = {
      {"My Site (new)", false, Kind::BadCharacter},
      {"a|b", false, Kind::BadCharacter},
      {"tab\there", false, Kind::BadCharacter},
      {"My Site, new!", false, Kind::Accepted},
      {"My Site", false, Kind::Exists},  // blanks and hyphens compare alike
      {"My_Site", false, Kind::Exists},
      {"Site", false, Kind::Accepted},  // only a part of a longer label
      {"shop", false, Kind::Exists},
      {"shop", true, Kind::Accepted},
      {"Shop", true, Kind::Exists},  // the current row's own label
      {"  Shop Two ", false, Kind::Accepted},
      {"", false, Kind::Empty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(checkLabel(c.typed, labels, c.caseSensitive).kind, c.kind);
  }
}

TEST(WebFolderLabels, RefusalsSayWhatWasTyped) {
  const LabelVerdict bad = checkLabel("My Site (new)", {"Shop"}, false);
  EXPECT_EQ(bad.message,
            "The display name may only contain alphanumeric characters, spaces, periods, underscores "
            "and hyphens.");
  EXPECT_EQ(bad.explanation, "Currently the name is \"My Site (new)\".");
  EXPECT_EQ(bad.icon, 1);
  const LabelVerdict exists = checkLabel("shop", {"Shop"}, false);
  EXPECT_EQ(exists.message, "The name \"shop\" exists already.");
  EXPECT_EQ(exists.button, "Cancel");
  EXPECT_EQ(exists.icon, 0);
}

TEST(WebFolderOrder, PickingEveryRowGivesTheNewOrderAndResetStartsAgain) {
  WebFolderOrder order({"A", "B", "C"});
  EXPECT_FALSE(order.canReset());
  // pick takes an index into the rows still remaining, not into the first list: once C is gone, 0
  // means A, and after that 0 means B.
  ASSERT_TRUE(order.pick(2));  // C
  EXPECT_EQ(order.remaining(), (std::vector<std::string>{"A", "B"}));
  ASSERT_TRUE(order.pick(0));  // A
  EXPECT_TRUE(order.canReset());
  EXPECT_FALSE(order.complete());
  // Only B is left, so index 1 is past the end. The refused pick must change nothing, or the next
  // pick(0) would not complete the order.
  EXPECT_FALSE(order.pick(1));  // no such row
  ASSERT_TRUE(order.pick(0));   // B
  EXPECT_TRUE(order.complete());
  EXPECT_EQ(order.picked(), (std::vector<std::string>{"C", "A", "B"}));

  order.reset();
  EXPECT_EQ(order.remaining(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(order.picked().empty());
  EXPECT_FALSE(order.complete());
}

}  // namespace
}  // namespace trimora::webfolders
