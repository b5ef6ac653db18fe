/*
 * Reads the local clock once and checks each field of that one reading against a fixed range, such
 * as seconds 0 to 59, without consulting a second clock.
 */
#include <gtest/gtest.h>

#include "platform/host.h"

namespace koravin {
namespace {

TEST(LocalClock, GivesAPlausibleDateAndTime) {
  const LocalDateTime now = LocalClockNow();
  EXPECT_GE(now.year, 2024);
  EXPECT_LE(now.year, 9999);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.day, 1);
  EXPECT_LE(now.day, 31);
  EXPECT_GE(now.hour, 0);
  EXPECT_LE(now.hour, 23);
  EXPECT_GE(now.minute, 0);
  EXPECT_LE(now.minute, 59);
  EXPECT_GE(now.second, 0);
  EXPECT_LE(now.second, 59);
}

}  // namespace
}  // namespace koravin
