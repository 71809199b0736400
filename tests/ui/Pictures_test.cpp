/*
 * Checks that each picture function returns the same object when called twice, that two of the
 * pictures hold an image and that the cursor is a bitmap.
 */
#include "ui/app/Pictures.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QPixmap>

#include "ui/TestApp.h"

namespace trimora::ui {

TEST(Pictures, MadeOnceAndKept) {
  testApp();
  EXPECT_EQ(&resizebox(), &resizebox());
  EXPECT_EQ(&TMRicon(), &TMRicon());
  EXPECT_EQ(&TmrProHeader(), &TmrProHeader());
  EXPECT_EQ(&CMcursrsc(), &CMcursrsc());
  EXPECT_FALSE(TMRicon().isNull());
  EXPECT_FALSE(TmrProHeader().isNull());
  EXPECT_EQ(CMcursrsc().shape(), Qt::BitmapCursor);
}

}  // namespace trimora::ui
