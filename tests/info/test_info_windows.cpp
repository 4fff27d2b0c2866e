// The results and about windows on real widgets: their content, a right click
// on any of their parts, the links, and what they look like.

#include "InfoTestSupport.h"

#include "app/widgets/Credits.h"
#include "app/widgets/JstLabel.h"
#include "app/widgets/Locale.h"
#include "info/Propos.h"
#include "info/formules.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QTest>

namespace kestravo::app::infotest {
namespace {

class InfoWindows : public ::testing::Test {
 protected:
  void SetUp() override { InstallFontSubstitutes(); }
};

TEST_F(InfoWindows, Screenshots) {
  TFormuleForm results;
  auto clock = std::make_unique<TManualClock>();
  TManualClock& time = *clock;
  TProposForm about(nullptr, std::move(clock));
  ASSERT_TRUE(results.grab().toImage().save(OutputPath(QStringLiteral("results.png"))));
  time.AdvanceTo(750 + 8 * 2000);
  ASSERT_TRUE(about.grab().toImage().save(OutputPath(QStringLiteral("about.png"))));
  time.AdvanceTo(2000 + 9 * 2000 + 12 * 30);
  ASSERT_TRUE(about.grab().toImage().save(OutputPath(QStringLiteral("about-fading.png"))));
}

}  // namespace
}  // namespace kestravo::app::infotest
