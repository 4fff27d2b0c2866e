#include "toolkit/DateTime.h"
#include "toolkit/Exception.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

using namespace kestravo::toolkit;

namespace {

class DateTime : public ::testing::Test {
 protected:
  void TearDown() override { SetClockForTesting({}); }
};

}  // namespace

TEST_F(DateTime, EncodesDaysSinceTheEpochAndDecodesThemBack) {
  struct Row {
    uint16_t y, mo, d, h, mi, s, ms;
    double serial;
  };
  const Row rows[] = {
      {1899, 12, 30, 0, 0, 0, 0, 0.0},   {1900, 1, 1, 0, 0, 0, 0, 2.0},
      {1900, 3, 1, 0, 0, 0, 0, 61.0},  // 1900 is no leap year
      {2000, 1, 1, 0, 0, 0, 0, 36526.0}, {2026, 12, 20, 12, 0, 0, 0, 46376.5},
      {1899, 12, 29, 6, 0, 0, 0, -1.25},  // before the epoch the time counts away from zero
      {1, 1, 1, 0, 0, 0, 0, -693593.0},  {9999, 12, 31, 0, 0, 0, 0, 2958465.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.serial);
    const TDateTime v = EncodeDateTime(r.y, r.mo, r.d, r.h, r.mi, r.s, r.ms);
    EXPECT_DOUBLE_EQ(v, r.serial);
    const TDateTimeParts p = DecodeDateTime(v);
    EXPECT_EQ(p.Year, r.y);
    EXPECT_EQ(p.Month, r.mo);
    EXPECT_EQ(p.Day, r.d);
    EXPECT_EQ(p.Hour, r.h);
    EXPECT_EQ(p.Minute, r.mi);
  }
  const TDateTimeParts p = DecodeDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999));
  EXPECT_EQ(p.Day, 29);
  EXPECT_EQ(p.Hour, 23);
  EXPECT_EQ(p.Minute, 59);
  EXPECT_EQ(p.Second, 59);
  EXPECT_EQ(p.MilliSecond, 999);
}

TEST_F(DateTime, RoundsToTheMillisecondAcrossMidnight) {
  const TDateTimeParts p = DecodeDateTime(46376.0 - 1e-10);
  EXPECT_EQ(p.Day, 20);
  EXPECT_EQ(p.Hour, 0);
  EXPECT_EQ(p.Second, 0);
  const TDateTimeParts q = DecodeDateTime(EncodeDateTime(2026, 12, 31, 23, 59, 59, 999) + 0.4 / 86400000);
  EXPECT_EQ(q.Year, 2026);
  EXPECT_EQ(q.MilliSecond, 999);
}

TEST_F(DateTime, RejectsImpossibleDatesTimesAndValues) {
  EXPECT_THROW(EncodeDateTime(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDateTime(2026, 13, 1), EConvertError);
  EXPECT_THROW(EncodeDateTime(2026, 4, 31), EConvertError);
  EXPECT_THROW(EncodeDateTime(0, 1, 1), EConvertError);
  EXPECT_THROW(EncodeDateTime(2026, 1, 1, 24), EConvertError);
  EXPECT_THROW(EncodeDateTime(2026, 1, 1, 0, 60), EConvertError);
  EXPECT_THROW(EncodeDateTime(2026, 1, 1, 0, 0, 0, 1000), EConvertError);
  EXPECT_NO_THROW(EncodeDateTime(2000, 2, 29));
  EXPECT_THROW(DecodeDateTime(1e300), EConvertError);
  EXPECT_THROW(DecodeDateTime(-1e7), EConvertError);
  EXPECT_THROW(DecodeDateTime(std::numeric_limits<double>::quiet_NaN()), EConvertError);
}

TEST_F(DateTime, NowFollowsTheTestClockAndOtherwiseTheLocalClock) {
  SetClockForTesting([] { return EncodeDateTime(2026, 12, 20, 23, 59, 30); });
  EXPECT_DOUBLE_EQ(Now(), EncodeDateTime(2026, 12, 20, 23, 59, 30));
  EXPECT_DOUBLE_EQ(Date(), EncodeDateTime(2026, 12, 20));

  SetClockForTesting({});
  const time_t before = time(nullptr);
  const TDateTime now = Now();
  tm local{};
  localtime_r(&before, &local);
  const TDateTime expected =
      EncodeDateTime(static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                     static_cast<uint16_t>(local.tm_mday), static_cast<uint16_t>(local.tm_hour),
                     static_cast<uint16_t>(local.tm_min), static_cast<uint16_t>(local.tm_sec));
  // time() may lag the precise clock by a tick; a few seconds of slack is plenty
  // to catch a wrong epoch, time zone or unit.
  EXPECT_NEAR((now - expected) * 86400, 0.5, 3.0);
}
