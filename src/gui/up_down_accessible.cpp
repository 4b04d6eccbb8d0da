#include "gui/up_down_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <optional>

#include "gui/up_down_widget.h"

namespace ostrel::gui {

namespace {

class UpDownAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit UpDownAccessible(UpDownWidget* upDown) : QAccessibleWidget(upDown, QAccessible::SpinBox) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text what) const override {
    if (what == QAccessible::Value) {
      const std::optional<UpDownWidget::Reading> reading = Reading();
      return reading ? QString::number(reading->value) : QString();
    }
    return QAccessibleWidget::text(what);
  }

  QVariant currentValue() const override {
    const std::optional<UpDownWidget::Reading> reading = Reading();
    return reading ? QVariant(reading->value) : QVariant();
  }
  void setCurrentValue(const QVariant& value) override {
    bool number = false;
    const double target = value.toDouble(&number);
    if (number) UpDown()->StepToward(target);
  }
  QVariant maximumValue() const override {
    const std::optional<UpDownWidget::Reading> reading = Reading();
    return reading ? QVariant(reading->maximum) : QVariant();
  }
  QVariant minimumValue() const override {
    const std::optional<UpDownWidget::Reading> reading = Reading();
    return reading ? QVariant(reading->minimum) : QVariant();
  }
  QVariant minimumStepSize() const override { return 1.0; }

 private:
  UpDownWidget* UpDown() const { return static_cast<UpDownWidget*>(widget()); }
  std::optional<UpDownWidget::Reading> Reading() const { return UpDown()->Read ? UpDown()->Read() : std::nullopt; }
};

QAccessibleInterface* UpDownFactory(const QString& className, QObject* object) {
  if (className != QLatin1String(UpDownWidget::staticMetaObject.className()) || !object->isWidgetType()) {
    return nullptr;
  }
  return new UpDownAccessible(static_cast<UpDownWidget*>(object));
}

}  // namespace

void InstallUpDownAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(&UpDownFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace ostrel::gui
