// The help file's section on the results and about windows, as the help
// viewer shows it.

#include "InfoTestSupport.h"

#include "widgets/HelpViewer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

namespace kestravo::info::infotest {
namespace {

QString HelpFile() {
  const char* source = std::getenv("KESTRAVO_SOURCE_DIR");
  return QString::fromLocal8Bit(source ? source : ".") + QStringLiteral("/app/help/Kestravo.html");
}

// Every entry of the contents leads to a section of the file, in the order of the file.
TEST(HelpSection, ContentsLeadToTheirSections) {
  QFile file(HelpFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(file.readAll());
  const qsizetype contentsEnd = html.indexOf(QStringLiteral("</ul>"));
  QStringList entries;
  const QRegularExpression link(QStringLiteral("href=\"#(\\w+)\""));
  for (const QRegularExpressionMatch& m : link.globalMatch(html.left(contentsEnd))) entries << m.captured(1);
  ASSERT_TRUE(entries.contains(QStringLiteral("fenetres")));
  EXPECT_EQ(entries.indexOf(QStringLiteral("fenetres")) + 1, entries.indexOf(QStringLiteral("clavier")));
  qsizetype previous = contentsEnd;
  for (const QString& entry : entries) {
    const qsizetype at = html.indexOf(QStringLiteral("<h2><a name=\"%1\"></a>").arg(entry));
    EXPECT_GT(at, previous) << entry.toStdString();
    previous = std::max(previous, at);
  }
}

// The section tells what both windows show and do, with the dated caution on
// the treatments; the viewer shows it when asked for its anchor.
TEST(HelpSection, ResultsAndAboutWindowsAreExplained) {
  kestravo::widgets::THelpViewer viewer(HelpFile());
  viewer.ShowContents();
  ASSERT_NE(viewer.Window(), nullptr);
  ASSERT_TRUE(viewer.Window()->FileFound());
  QTextBrowser& browser = viewer.Window()->Browser();
  const QString text = browser.toPlainText();
  // The heading comes after the contents, which name both sections too.
  const QString keyboard = QStringLiteral("Utilisation au clavier");
  const QString heading = QString::fromUtf8("Les fenêtres Résultats et A propos");
  const qsizetype from = text.indexOf(heading, text.indexOf(keyboard) + 1);
  const qsizetype to = text.indexOf(keyboard, from);
  ASSERT_NE(from, -1);
  ASSERT_GT(to, from);
  const QString section = text.mid(from, to - from);
  for (const char* topic : {"clic droit", "centrées sur la fenêtre principale", "ne montre pas les valeurs du patient",
                            "acide acétylsalicylique", "rivaroxaban", "Note de décembre 2026",
                            "consultez les recommandations en vigueur avant toute prescription", "deux secondes",
                            "Site Web", "E mail", "programme de messagerie"})
    EXPECT_TRUE(section.contains(QString::fromUtf8(topic))) << topic;
  viewer.Window()->resize(640, 600);
  browser.scrollToAnchor(QStringLiteral("fenetres"));
  EXPECT_GT(browser.verticalScrollBar()->value(), 0);
  ASSERT_TRUE(viewer.Window()->grab().toImage().save(OutputPath(QStringLiteral("help-windows-section.png"))));
  viewer.CloseAll();
}

}  // namespace
}  // namespace kestravo::info::infotest
