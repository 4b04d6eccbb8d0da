#include "gui/up_down_widget.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QTimer>

#include "gui/up_down_accessible.h"

namespace ostrel::gui {

UpDownWidget::UpDownWidget(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
  InstallUpDownAccessible();
  setFocusPolicy(Qt::StrongFocus);
  m_up->setArrowType(Qt::UpArrow);
  m_down->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {m_up, m_down}) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false);
  }
  connect(m_up, &QToolButton::clicked, this, [this] {
    if (Clicked) Clicked(+1);
  });
  connect(m_down, &QToolButton::clicked, this, [this] {
    if (Clicked) Clicked(-1);
  });
}

void UpDownWidget::NameArrows(const QString& up, const QString& down) {
  if (m_up->accessibleName() != up) m_up->setAccessibleName(up);
  if (m_down->accessibleName() != down) m_down->setAccessibleName(down);
}

void UpDownWidget::TellValue() {
  const std::optional<Reading> reading = Read ? Read() : std::nullopt;
  const std::optional<double> value = reading ? std::optional<double>(reading->value) : std::nullopt;
  if (value == m_toldValue) return;
  m_toldValue = value;
  if (value && QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(this, *value);
    QAccessible::updateAccessibility(&event);
  }
}

void UpDownWidget::StepToward(double target) {
  const std::optional<Reading> before = Read ? Read() : std::nullopt;
  if (!before || !Clicked || before->value == target || !isEnabled()) return;
  const int direction = target > before->value ? +1 : -1;
  QTimer::singleShot(0, this, [this, target, direction, from = before->value] {
    if (!isEnabled()) return;
    Clicked(direction);
    const std::optional<Reading> after = Read ? Read() : std::nullopt;
    const bool nearer = after && (direction > 0 ? after->value > from : after->value < from);
    if (nearer) StepToward(target);
  });
}

void UpDownWidget::resizeEvent(QResizeEvent*) {
  const int half = height() / 2;
  m_up->setGeometry(0, 0, width(), half);
  // The lower button takes an odd pixel: height 21 gives 10 and 11.
  m_down->setGeometry(0, half, width(), height() - half);
}

void UpDownWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up && Clicked) {
    Clicked(+1);
  } else if (event->key() == Qt::Key_Down && Clicked) {
    Clicked(-1);
  } else {
    QWidget::keyPressEvent(event);
  }
}

}  // namespace ostrel::gui
