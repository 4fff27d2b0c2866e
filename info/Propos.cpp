#include "info/Propos.h"

#include "widgets/Credits.h"
#include "widgets/TextFader.h"

#include <QStringList>

namespace kestravo::info {

namespace {

constexpr toolkit::TColor kWhite = 16777215;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

QStringList Credentials() {
  QStringList lines;
  for (const char* line : widgets::credits::kCredentials) lines << Utf8(line);
  return lines;
}

}  // namespace

TProposForm::TProposForm(QWidget* parent, std::unique_ptr<widgets::TFaderClock> clock)
    : TInfoWindow(parent, QStringLiteral("ProposForm"), QStringLiteral(" A propos"), QSize(401, 236)) {
  setAccessibleName(QString::fromUtf8("A propos de KESTRAVO"));
  // Created first, so that it lies behind the texts.
  AddDisc(QRect(148, 11, 105, 105));

  const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
  AddLabel(Utf8(widgets::credits::kAboutFirstLine), {55, 16, 289, 22}, 16, true, kWhite, centred);
  AddLabel(Utf8(widgets::credits::kAuthorTitleAndName), {56, 44, 289, 22}, 21, false, kInfoPaleYellow, centred);
  AddLabel(Utf8(widgets::credits::kAuthorProfession), {56, 68, 289, 22}, 16, false, kWhite, centred);
  TextFader1 = new widgets::TTextFader(this, Credentials(), {26, 88, 349, 25}, InfoFont(13), widgets::ToQColor(kWhite),
                                       std::move(clock));
  TextFader1->setObjectName(QStringLiteral("TextFader1"));

  AddFooter({1, 124, 399, 52}, {47, 4, 306, 45});

  AddLabel(Utf8("Site Web :"), {60, 184, 77, 19}, 16, true, kWhite);
  AddLabel(Utf8("E mail :"), {74, 204, 56, 19}, 16, true, kWhite);
  auto link = [this](const char* text, const QUrl& target, const QRect& bounds, const char* name) {
    auto* label = new widgets::TAsUrlLabel(this, Utf8(text), target);
    label->setObjectName(QLatin1String(name));
    label->setFont(InfoFont(16));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(FittedBox(bounds, label->font(), label->text(), label->alignment()));
    label->SetColors(widgets::ToQColor(kWhite), widgets::ToQColor(kInfoGold));
    return label;
  };
  AsUrlLabel1 =
      link(widgets::credits::kWebText, QUrl(Utf8(widgets::credits::kWebUrl)), {143, 184, 206, 18}, "AsUrlLabel1");
  AsUrlLabel2 =
      link(widgets::credits::kMailAddress, QUrl(QStringLiteral("mailto:") + Utf8(widgets::credits::kMailAddress)),
           {135, 204, 200, 18}, "AsUrlLabel2");
}

}  // namespace kestravo::info
