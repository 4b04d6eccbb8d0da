#include "gui/option_radio.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace ostrel::gui {

namespace {

class OptionAccessible : public QAccessibleWidget {
 public:
  explicit OptionAccessible(OptionRadio* button) : QAccessibleWidget(button, QAccessible::RadioButton) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = Button()->isChecked();
    return state;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (Button()->isEnabled()) names.prepend(toggleAction());
    return names;
  }

  // The model decides what the button shows: the action clicks as a person
  // does, and a refused selection leaves the button as it was.
  void doAction(const QString& actionName) override {
    if (actionName == toggleAction() || actionName == pressAction()) {
      if (Button()->isEnabled()) Button()->click();
      return;
    }
    QAccessibleWidget::doAction(actionName);
  }

 private:
  OptionRadio* Button() const { return static_cast<OptionRadio*>(widget()); }
};

QAccessibleInterface* OptionFactory(const QString& className, QObject* object) {
  if (className != QLatin1String(OptionRadio::staticMetaObject.className()) || !object->isWidgetType()) {
    return nullptr;
  }
  return new OptionAccessible(static_cast<OptionRadio*>(object));
}

}  // namespace

OptionRadio::OptionRadio(QWidget* parent) : QRadioButton(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(&OptionFactory);
    return true;
  }();
  (void)installed;
  setAutoExclusive(false);
}

}  // namespace ostrel::gui
