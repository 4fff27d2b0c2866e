// The credential fader's cycle, driven by a clock in the test's hand, and the
// blend it paints.

#include "InfoTestSupport.h"

#include "widgets/FlatControls.h"
#include "widgets/Locale.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>

namespace kestravo::info::infotest {
namespace {

QStringList NineLines() {
  QStringList lines;
  for (int i = 1; i <= 9; ++i) lines << QStringLiteral("Ligne %1").arg(i);
  return lines;
}

// A fader of nine lines on a clock of the test's, in a window never shown.
struct TFaderOnHand {
  explicit TFaderOnHand(const QStringList& lines = NineLines(), QSize size = QSize(349, 25)) {
    auto owned = std::make_unique<TManualClock>();
    clock = owned.get();
    fader = std::make_unique<kestravo::widgets::TTextFader>(&window, lines, QRect(QPoint(0, 0), size),
                                                            kestravo::widgets::ControlFont(QStringLiteral("Arial"), 13),
                                                            Qt::white, std::move(owned));
  }
  QWidget window;
  TManualClock* clock = nullptr;
  std::unique_ptr<kestravo::widgets::TTextFader> fader;
};

struct TMoment {
  int64_t Time;
  int Previous;
  int Current;
  int Share;
};

// The first line comes in from the empty text; then each line rests whole
// until the next begins, 2 s after the one before; the ninth leads back to the
// first.
TEST(TextFader, CycleFromCreationOn) {
  TFaderOnHand hand;
  const TMoment moments[] = {
      {0, -1, 0, 0},
      {29, -1, 0, 0},
      {30, -1, 0, 4},
      {60, -1, 0, 8},
      {390, -1, 0, 52},
      {720, -1, 0, 96},
      {750, -1, 0, 100},
      {1999, -1, 0, 100},
      {2000, 0, 1, 0},
      {2030, 0, 1, 4},
      {2375, 0, 1, 48},
      {2750, 0, 1, 100},
      {16000, 7, 8, 0},
      {16750, 7, 8, 100},
      {18000, 8, 0, 0},
      {18030, 8, 0, 4},
      {18750, 8, 0, 100},
      {20000, 0, 1, 0},
      {2000 * 9 * 50 + 400, 8, 0, 52},
  };
  for (const TMoment& m : moments) {
    hand.clock->AdvanceTo(m.Time);
    SCOPED_TRACE("at " + std::to_string(m.Time) + " ms");
    EXPECT_EQ(hand.fader->Previous(), m.Previous);
    EXPECT_EQ(hand.fader->Current(), m.Current);
    EXPECT_EQ(hand.fader->Share(), m.Share);
  }
}

// Over three whole cycles, watched every 10 ms: a new line every 2 s, in
// order, each whole after 0.75 s and for 1.25 s.
TEST(TextFader, NewLineEveryTwoSeconds) {
  TFaderOnHand hand;
  std::vector<int64_t> changes;
  std::vector<int64_t> wholeFrom;
  int current = hand.fader->Current();
  bool whole = false;
  for (int64_t t = 10; t <= 3 * 9 * 2000; t += 10) {
    hand.clock->AdvanceTo(t);
    if (hand.fader->Current() != current) {
      EXPECT_EQ(hand.fader->Current(), (current + 1) % 9);
      EXPECT_EQ(hand.fader->Previous(), current);
      current = hand.fader->Current();
      changes.push_back(t);
    }
    const bool nowWhole = hand.fader->Share() == 100;
    if (nowWhole && !whole) wholeFrom.push_back(t);
    whole = nowWhole;
  }
  ASSERT_EQ(changes.size(), 3u * 9);
  for (size_t i = 0; i < changes.size(); ++i) EXPECT_EQ(changes[i], 2000 * static_cast<int64_t>(i + 1));
  ASSERT_EQ(wholeFrom.size(), 3u * 9);
  for (size_t i = 0; i < wholeFrom.size(); ++i) EXPECT_EQ(wholeFrom[i], 750 + 2000 * static_cast<int64_t>(i));
}

// A timer fires late: with each tick 0 to 8 ms behind its time, over a
// hundred cycles, every line still comes in 2 s after the one before and is
// whole 0.75 s after it came in, each at most one tick's lateness off.
TEST(TextFader, KeepsTimeOverAHundredCyclesWhenTicksComeLate) {
  TFaderOnHand hand;
  hand.clock->SetLateness([](int64_t tick) { return (tick * 7) % 9; });
  std::vector<int64_t> changes;
  std::vector<int64_t> wholeFrom;
  int current = hand.fader->Current();
  bool whole = false;
  for (int64_t t = 1; t <= 100 * 2000 + 1000; ++t) {
    hand.clock->AdvanceTo(t);
    if (hand.fader->Current() != current) {
      current = hand.fader->Current();
      changes.push_back(t);
    }
    const bool nowWhole = hand.fader->Share() == 100;
    if (nowWhole && !whole) wholeFrom.push_back(t);
    whole = nowWhole;
  }
  ASSERT_EQ(changes.size(), 100u);
  ASSERT_EQ(wholeFrom.size(), 101u);
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE("cycle " + std::to_string(i + 1));
    EXPECT_GE(changes[i], 2000 * static_cast<int64_t>(i + 1));
    EXPECT_LE(changes[i], 2000 * static_cast<int64_t>(i + 1) + 8);
  }
  for (size_t i = 0; i < wholeFrom.size(); ++i) {
    SCOPED_TRACE("cycle " + std::to_string(i));
    EXPECT_GE(wholeFrom[i], 750 + 2000 * static_cast<int64_t>(i));
    EXPECT_LE(wholeFrom[i], 750 + 2000 * static_cast<int64_t>(i) + 8);
  }
  EXPECT_EQ(hand.fader->Current(), 100 % 9);
}

// A tick that comes a whole cycle late (the machine slept) moves on by the
// lines whose time went by, and the cycle keeps its time afterwards.
TEST(TextFader, CatchesUpAfterALongDelay) {
  TFaderOnHand hand;
  // The fourth tick, due at 120 ms, comes at 8170 ms.
  hand.clock->SetLateness([](int64_t tick) { return tick == 3 ? 4 * 2000 + 50 : 0; });
  hand.clock->AdvanceTo(4 * 2000 + 200);
  EXPECT_EQ(hand.fader->Previous(), 3);
  EXPECT_EQ(hand.fader->Current(), 4);
  EXPECT_EQ(hand.fader->Share(), 24);  // 20 at 8170, 24 on time at 8180
  hand.clock->AdvanceTo(5 * 2000);
  EXPECT_EQ(hand.fader->Current(), 5);
  EXPECT_EQ(hand.fader->Share(), 0);
}

// The cycle is the fader's own: hiding, showing and hiding again its window
// neither stops nor restarts it.
TEST(TextFader, GoesOnWhileHidden) {
  TFaderOnHand hand;
  hand.clock->AdvanceTo(5 * 2000 + 100);
  hand.window.show();
  hand.window.hide();
  hand.clock->AdvanceTo(7 * 2000 + 100);
  EXPECT_EQ(hand.fader->Current(), 7);
  EXPECT_EQ(hand.fader->Share(), 12);
}

// With the program's own timer, in a window never shown, the first line comes in.
TEST(TextFader, RealTimerRunsWhileHidden) {
  QWidget window;
  kestravo::widgets::TTextFader fader(&window, NineLines(), QRect(0, 0, 349, 25),
                                      kestravo::widgets::ControlFont(QStringLiteral("Arial"), 13), Qt::white);
  EXPECT_EQ(fader.Share(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fader.Share() > 0; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fader.Share() == 100; }, 5000));
  EXPECT_FALSE(fader.isVisible());
  EXPECT_EQ(fader.Current(), 0);
}

QImage Paint(kestravo::widgets::TTextFader& fader) {
  QImage image(fader.size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  fader.render(&image);
  return image;
}

// The picture at a share is the blend of the two lines' pictures in
// proportion, also where their letters overlap.
TEST(TextFader, BlendsTheTwoLinesInProportion) {
  kestravo::widgets::InstallFontSubstitutes();
  TFaderOnHand hand(
      QStringList{QString::fromUtf8("Ancien interne des hôpitaux"), QString::fromUtf8("Membre de la Société")});
  hand.clock->AdvanceTo(750);
  const QImage first = Paint(*hand.fader);
  hand.clock->AdvanceTo(2750);
  const QImage second = Paint(*hand.fader);
  ASSERT_NE(first, second);
  hand.clock->AdvanceTo(4000);  // the first comes back, from the second
  for (const int steps : {0, 5, 13, 20, 25}) {
    hand.clock->AdvanceTo(4000 + 30 * steps);
    SCOPED_TRACE("step " + std::to_string(steps));
    ASSERT_EQ(hand.fader->Share(), 4 * steps);
    const double share = steps / 25.0;
    const QImage blend = Paint(*hand.fader);
    int worst = 0;
    for (int y = 0; y < blend.height(); ++y)
      for (int x = 0; x < blend.width(); ++x) {
        const double expected = (1 - share) * qGreen(second.pixel(x, y)) + share * qGreen(first.pixel(x, y));
        worst = std::max(worst, static_cast<int>(std::lround(std::abs(qGreen(blend.pixel(x, y)) - expected))));
      }
    EXPECT_LE(worst, 2);
  }
}

// A line is centred both ways; a line wider than the box is wrapped at a space.
TEST(TextFader, CentresAndWrapsItsLine) {
  kestravo::widgets::InstallFontSubstitutes();
  TFaderOnHand hand(QStringList{QStringLiteral("Court"), QStringLiteral("Une ligne bien trop longue pour sa boîte")},
                    QSize(160, 60));
  hand.clock->AdvanceTo(750);
  const QImage shortLine = Paint(*hand.fader);
  const QRect ink = InkBox(shortLine, shortLine.rect(), qRgb(0, 0, 0));
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_LE(std::abs(ink.center().x() - 80), 2);
  EXPECT_LE(std::abs(ink.center().y() - 30), 3);
  hand.clock->AdvanceTo(2750);
  const QImage longLine = Paint(*hand.fader);
  const QRect wrapped = InkBox(longLine, longLine.rect(), qRgb(0, 0, 0));
  EXPECT_GT(wrapped.height(), 2 * ink.height());
  EXPECT_GT(wrapped.left(), 0);
  EXPECT_LT(wrapped.right(), 159);
  EXPECT_LE(std::abs(wrapped.center().y() - 30), 3);
}

}  // namespace
}  // namespace kestravo::info::infotest
