#include "widgets/Accessibility.h"

#include "widgets/FlatControls.h"
#include "widgets/JstLabel.h"
#include "widgets/ScoreChart.h"
#include "widgets/TextFader.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace kestravo::widgets {

namespace {

// An answer: a radio button of its pair, whatever the pair's exclusion does.
class TAccessibleAnswer : public QAccessibleWidget {
 public:
  explicit TAccessibleAnswer(TFlatRadioButton* button) : QAccessibleWidget(button, QAccessible::RadioButton) {
    addControllingSignal(QStringLiteral("toggled(bool)"));
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = Button()->isChecked();
    return state;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && Button()->accessibleName().isEmpty()) return Button()->text();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction() && Button()->isEnabled()) Button()->click();
  }

 private:
  TFlatRadioButton* Button() const { return static_cast<TFlatRadioButton*>(widget()); }
};

// A picture that runs a command is a button; any other a graphic.
class TAccessibleImage : public QAccessibleWidget {
 public:
  explicit TAccessibleImage(TImage* image)
      : QAccessibleWidget(image, image->IsButton() ? QAccessible::Button : QAccessible::Graphic) {}
  QAccessible::Role role() const override { return Image()->IsButton() ? QAccessible::Button : QAccessible::Graphic; }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Accelerator) return Image()->property("shortcutText").toString();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return Image()->IsButton() ? QStringList{pressAction()} : QStringList{}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) Image()->Click();
  }

 private:
  TImage* Image() const { return static_cast<TImage*>(widget()); }
};

class TAccessibleLink : public QAccessibleWidget {
 public:
  explicit TAccessibleLink(TAsUrlLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && Link()->accessibleName().isEmpty()) return Link()->text();
    if (t == QAccessible::Value) return Link()->Url().toString();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) Link()->Open();
  }

 private:
  TAsUrlLabel* Link() const { return static_cast<TAsUrlLabel*>(widget()); }
};

// A text drawn by the widget itself: its caption is its name.
class TAccessibleText : public QAccessibleWidget {
 public:
  explicit TAccessibleText(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      if (auto* label = qobject_cast<TJstLabel*>(widget())) return label->Caption();
      if (auto* fader = qobject_cast<TTextFader*>(widget())) return fader->LineText(fader->Current());
    }
    return QAccessibleWidget::text(t);
  }
};

// A read-only field that shows a result: a text and its value.
class TAccessibleResult : public QAccessibleWidget {
 public:
  explicit TAccessibleResult(TFlatEdit* edit) : QAccessibleWidget(edit, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Edit()->text();
    if (t == QAccessible::Name)
      return Edit()->accessibleName() + QStringLiteral(" : ") + Edit()->text() +
             Edit()->property("resultUnit").toString();
    return QAccessibleWidget::text(t);
  }

 private:
  TFlatEdit* Edit() const { return static_cast<TFlatEdit*>(widget()); }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (className == QLatin1String("kestravo::widgets::TFlatRadioButton"))
    return new TAccessibleAnswer(static_cast<TFlatRadioButton*>(widget));
  if (className == QLatin1String("kestravo::widgets::TImage"))
    return new TAccessibleImage(static_cast<TImage*>(widget));
  if (className == QLatin1String("kestravo::widgets::TAsUrlLabel"))
    return new TAccessibleLink(static_cast<TAsUrlLabel*>(widget));
  if (className == QLatin1String("kestravo::widgets::TFlatEdit") && widget->property("resultUnit").isValid())
    return new TAccessibleResult(static_cast<TFlatEdit*>(widget));
  if (className == QLatin1String("kestravo::widgets::TScoreChart"))
    return new QAccessibleWidget(widget, QAccessible::Chart);
  if (className == QLatin1String("kestravo::widgets::TFlatGroupBox"))
    return new QAccessibleWidget(widget, QAccessible::Grouping);
  if (className == QLatin1String("kestravo::widgets::TGradPan"))
    return new QAccessibleWidget(widget, QAccessible::Pane);
  if (className == QLatin1String("kestravo::widgets::TJstLabel") ||
      className == QLatin1String("kestravo::widgets::TTextFader"))
    return new TAccessibleText(widget);
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = (QAccessible::installFactory(Factory), true);
  (void)installed;
}

}  // namespace kestravo::widgets
