/*
 * Changes a tile's look on virtual time: a hidden tile takes the new colours at once, a shown one
 * blends towards them, and the dynamic properties follow immediately in both cases. A second test
 * counts the runs of a tap.
 */
#include "widgets/selectable_tile.h"

#include <gtest/gtest.h>

#include <chrono>

#include "virtual_animation_driver.h"
#include "widget_finder.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;
using Look = SelectableTile::Look;

TEST(SelectableTileTest, LooksSettleOverTwoHundredMillisecondsOnceShown) {
  testing::VirtualAnimationDriver time;
  SelectableTile tile;
  tile.setLook(Look::selected);  // not shown yet: at once
  EXPECT_EQ(tile.borderColour(), SelectableTile::borderOf(Look::selected));
  EXPECT_TRUE(tile.property("selected").toBool());
  EXPECT_FALSE(tile.property("reviewMarked").toBool());

  tile.resize(200, 60);
  tile.show();
  tile.setLook(Look::review);
  EXPECT_TRUE(tile.property("reviewMarked").toBool());
  // The zero step comes first, so that the 100 ms after it are counted from the start of the
  // animation.
  time.advanceBy(0ms);
  time.advanceBy(100ms);
  EXPECT_NE(tile.borderColour(), SelectableTile::borderOf(Look::review));  // on its way
  EXPECT_NE(tile.borderColour(), SelectableTile::borderOf(Look::selected));
  // 100 + 120 makes 220 ms, past the 200 ms the change takes, so border and fill must equal the
  // target colours exactly.
  time.advanceBy(120ms);
  EXPECT_EQ(tile.borderColour(), SelectableTile::borderOf(Look::review));
  EXPECT_EQ(tile.fillColour(), SelectableTile::fillOf(Look::review));
}

TEST(SelectableTileTest, ATapAnywhereRunsItsActionOnce) {
  SelectableTile tile;
  int taps = 0;
  tile.setAction([&] { ++taps; });
  tile.resize(200, 60);
  tile.show();
  testing::click(&tile);
  EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace brisvale
