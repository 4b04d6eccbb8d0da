#include "gui/binding.h"

#include <QCheckBox>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>
#include <functional>
#include <optional>

#include "gui/accessible_names.h"
#include "gui/focus_cue.h"
#include "gui/fonts.h"
#include "gui/form_view.h"
#include "gui/grid_binding.h"
#include "gui/option_radio.h"
#include "gui/tree_binding.h"
#include "gui/twips.h"
#include "gui/up_down_widget.h"
#include "localisation/mdl_language.h"
#include "platform/period_grid.h"
#include "platform/text.h"

namespace ostrel::gui {

Binding::Binding(FormView& view, platform::Control& control) : m_view(&view), m_control(&control) {
  control.SetObserver([this](platform::Control&) {
    if (!(MirrorsAfterActions() && m_view->Dispatching())) Mirror();
  });
}

Binding::~Binding() {
  m_control->SetObserver(nullptr);
}

void Binding::MirrorCommon() {
  QWidget* widget = Widget();
  const QSignalBlocker blocker(widget);
  widget->setGeometry(Placed(PixelRect(m_control->Place(), m_view->TwipsPerPixelX(), m_view->TwipsPerPixelY())));
  widget->setFont(QtFont(m_control->Font(), m_view->LanguageId()));
  widget->setEnabled(m_control->Enabled());
  widget->setVisible(m_control->Visible());
  const QString tip = QString::fromStdString(m_control->ToolTipText());
  if (widget->toolTip() != tip) widget->setToolTip(tip);
}

namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

constexpr double kSmallestPointSize = 6.0;

// A caption longer than the design's room (an English text in a box sized
// for Chinese) gets a smaller font rather than being clipped or drawn over
// its neighbour.
void FitFont(QWidget* widget, int room) {
  QFont font = widget->font();
  while (widget->sizeHint().width() > room && font.pointSizeF() > kSmallestPointSize) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
    widget->setFont(font);
  }
}

// Pixels from the control's left edge to the nearest control to its right on
// the same line, less a small gap; the form's width when there is none.
int RoomToTheRight(const FormView& view, const platform::Control& control) {
  const platform::Geometry& own = control.Place();
  int limit = view.Model().ClientWidth();
  for (const platform::Control* other : view.Model().Controls()) {
    const platform::Geometry& g = other->Place();
    const bool sameLine = g.top < own.top + own.height && own.top < g.top + g.height;
    if (other != &control && other->Visible() && sameLine && g.left > own.left && g.width > 0 && g.height > 60) {
      limit = std::min(limit, g.left);
    }
  }
  return TwipsToPixels(limit - own.left, view.TwipsPerPixelX()) - 4;
}

class LabelBinding : public Binding {
 public:
  LabelBinding(FormView& view, platform::Label& label, QWidget* parent)
      : Binding(view, label), m_label(label), m_widget(new QLabel(parent)) {
    m_widget->setObjectName(Text(label.Name()));
  }
  QWidget* Widget() const override { return m_widget; }
  QRect Placed(const QRect& modelPlace) const override {
    return m_label.AutoSize() ? QRect(modelPlace.topLeft(), m_widget->size()) : modelPlace;
  }
  void Mirror() override {
    MirrorCommon();
    m_widget->setText(Text(m_label.Caption()));
    if (m_label.AutoSize()) {
      const int room = RoomToTheRight(View(), m_label);
      FitFont(m_widget, room);
      if (m_widget->sizeHint().width() > room) {
        m_widget->setText(m_widget->fontMetrics().elidedText(Text(m_label.Caption()), Qt::ElideRight, room));
      }
      m_widget->resize(m_widget->sizeHint());
    } else {
      FitFont(m_widget, m_widget->width());
    }
  }

 private:
  platform::Label& m_label;
  QLabel* m_widget;
};

class FrameBinding : public Binding {
 public:
  FrameBinding(FormView& view, platform::Frame& frame, QWidget* parent)
      : Binding(view, frame), m_widget(new QFrame(parent)) {
    // The dialog's frames are horizontal rules.
    m_widget->setFrameShape(QFrame::HLine);
    m_widget->setFrameShadow(QFrame::Sunken);
  }
  QWidget* Widget() const override { return m_widget; }
  void Mirror() override { MirrorCommon(); }

 private:
  QFrame* m_widget;
};

// The up-down bound to a text box, if any.
platform::UpDown* UpDownOf(const FormView& view, const platform::TextBox& box) {
  for (platform::Control* control : view.Model().Controls()) {
    auto* upDown = dynamic_cast<platform::UpDown*>(control);
    if (upDown != nullptr && &upDown->Buddy() == &box) return upDown;
  }
  return nullptr;
}

// A text box whose Up and Down keys step the up-down bound to it, as the
// up-down's own keys do; every other key is the line edit's.
class BoxEdit : public QLineEdit {
 public:
  explicit BoxEdit(QWidget* parent) : QLineEdit(parent) {}
  std::function<bool(int direction)> Step;  // true when the key was used

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    const int direction = event->key() == Qt::Key_Up ? +1 : event->key() == Qt::Key_Down ? -1 : 0;
    if (plain && direction != 0 && Step && Step(direction)) {
      event->accept();
      return;
    }
    QLineEdit::keyPressEvent(event);
  }
  // Qt's read-only line edit still inserts what an input method commits; a
  // locked box takes no text from any source.
  void inputMethodEvent(QInputMethodEvent* event) override {
    if (isReadOnly()) {
      event->ignore();
      return;
    }
    QLineEdit::inputMethodEvent(event);
  }
};

class TextBoxBinding : public Binding {
 public:
  TextBoxBinding(FormView& view, platform::TextBox& box, QWidget* parent)
      : Binding(view, box), m_box(box), m_widget(new BoxEdit(parent)) {
    m_widget->Step = [this](int direction) {
      platform::UpDown* upDown = UpDownOf(View(), m_box);
      if (upDown == nullptr) return false;
      View().FinishCellEdits();
      View().Dispatch([upDown, direction] { direction > 0 ? upDown->UserClickUp() : upDown->UserClickDown(); },
                      FormView::Work::MaySave);
      return true;
    };
    m_widget->setObjectName(Text(box.Name()));
    // What a person types into an unlocked box is its text; it raises nothing.
    // A locked box is read-only and refuses an input method's commit; should
    // text reach it all the same, the model's text is put back.
    QObject::connect(m_widget, &QLineEdit::textEdited, m_widget, [this](const QString& text) {
      if (m_box.Locked()) {
        Mirror();
        return;
      }
      View().Dispatch([this, text] { m_box.SetText(text.toStdString()); });
    });
  }
  QWidget* Widget() const override { return m_widget; }
  QWidget* FocusWidget() const override { return m_widget; }
  void Mirror() override {
    MirrorCommon();
    const QSignalBlocker blocker(m_widget);
    SetSpokenName(*m_widget, SpokenLabelOf(View().Model(), m_box));
    m_widget->setReadOnly(m_box.Locked());
    if (m_widget->text() != Text(m_box.Text())) m_widget->setText(Text(m_box.Text()));
  }

 private:
  platform::TextBox& m_box;
  BoxEdit* m_widget;
};

class UpDownBinding : public Binding {
 public:
  UpDownBinding(FormView& view, platform::UpDown& upDown, QWidget* parent)
      : Binding(view, upDown), m_upDown(upDown), m_widget(new UpDownWidget(parent)) {
    m_widget->setObjectName(Text(upDown.Name()));
    // The arrows say what they do in the language the view lives in.
    m_widget->NameArrows(QString::fromStdString(localisation::GetResString("增加")),
                         QString::fromStdString(localisation::GetResString("减少")));
    AddFocusCue(*m_widget);
    // The arrows take no focus, so no focus change has ended an open cell
    // editor: it is ended here, before the step acts on the grid.
    m_widget->Read = [this]() -> std::optional<UpDownWidget::Reading> {
      const std::string& text = m_upDown.Buddy().Text();
      if (text.empty()) return std::nullopt;
      return UpDownWidget::Reading{platform::LeadingNumber(text), static_cast<double>(m_upDown.Min()),
                                   static_cast<double>(m_upDown.Max())};
    };
    m_widget->Clicked = [this](int direction) {
      View().FinishCellEdits();
      View().Dispatch([this, direction] { direction > 0 ? m_upDown.UserClickUp() : m_upDown.UserClickDown(); },
                      FormView::Work::MaySave);
    };
  }
  QWidget* Widget() const override { return m_widget; }
  QWidget* FocusWidget() const override { return m_widget; }
  // Named as the box it steps.
  void Mirror() override {
    MirrorCommon();
    SetSpokenName(*m_widget, SpokenLabelOf(View().Model(), m_upDown.Buddy()));
    m_widget->TellValue();
  }

 private:
  platform::UpDown& m_upDown;
  UpDownWidget* m_widget;
};

class CheckBoxBinding : public Binding {
 public:
  CheckBoxBinding(FormView& view, platform::CheckBox& box, QWidget* parent)
      : Binding(view, box), m_box(box), m_widget(new QCheckBox(parent)) {
    m_widget->setObjectName(Text(box.Name()));
    m_widget->setTristate(false);
    // Qt has toggled its box already; the model decides what it shows. A
    // toggle is the person's click whatever made it: a screen reader's
    // toggle action changes the box without a click.
    QObject::connect(m_widget, &QCheckBox::toggled, m_widget, [this] {
      View().FinishCellEdits();
      View().Dispatch([this] { m_box.UserClick(); });
      Mirror();
    });
  }
  QWidget* Widget() const override { return m_widget; }
  QWidget* FocusWidget() const override { return m_widget; }
  void Mirror() override {
    MirrorCommon();
    const QSignalBlocker blocker(m_widget);
    m_widget->setText(Text(m_box.Caption()));
    SetSpokenName(*m_widget, SpokenCaption(m_box.Caption()));
    m_widget->setLayoutDirection(m_box.CaptionOnLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    m_widget->setCheckState(m_box.Value() == 1   ? Qt::Checked
                            : m_box.Value() == 2 ? Qt::PartiallyChecked
                                                 : Qt::Unchecked);
    FitFont(m_widget, m_widget->width());
  }

 private:
  platform::CheckBox& m_box;
  QCheckBox* m_widget;
};

// The arrow keys on an option button move to the next option button of its
// parent (Down and Right) or the previous one (Up and Left), wrapping, and
// select it when the one left was selected, as a group of radio buttons does.
// Qt does that only for auto-exclusive buttons; the dialog's are not, since
// the model's group excludes and may refuse a selection.
class ArrowsSelectOption : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* button = qobject_cast<QRadioButton*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (button == nullptr || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    const bool forward = key->key() == Qt::Key_Down || key->key() == Qt::Key_Right;
    const bool back = key->key() == Qt::Key_Up || key->key() == Qt::Key_Left;
    if (!forward && !back) return false;
    QList<QRadioButton*> group;
    for (QObject* sibling : button->parent()->children()) {
      auto* option = qobject_cast<QRadioButton*>(sibling);
      if (option != nullptr && (option == button || (option->isEnabled() && option->isVisible()))) {
        group.push_back(option);
      }
    }
    const qsizetype count = group.size();
    if (count < 2) return true;
    QRadioButton* next = group[(group.indexOf(button) + (forward ? 1 : count - 1)) % count];
    const bool select = button->isChecked() && !next->isChecked();
    next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    if (select) next->click();
    return true;
  }
};

class OptionBinding : public Binding {
 public:
  OptionBinding(FormView& view, platform::OptionButton& option, QWidget* parent)
      : Binding(view, option), m_option(option), m_widget(new OptionRadio(parent)) {
    m_widget->setObjectName(Text(option.Name()));
    m_widget->installEventFilter(&m_arrows);
    // As for the check box: a toggle from any source is the person's click.
    QObject::connect(m_widget, &QRadioButton::toggled, m_widget, [this] {
      View().FinishCellEdits();
      View().Dispatch([this] { m_option.UserClick(); });
      Mirror();
    });
  }
  QWidget* Widget() const override { return m_widget; }
  QWidget* FocusWidget() const override { return m_widget; }
  void Mirror() override {
    MirrorCommon();
    const QSignalBlocker blocker(m_widget);
    m_widget->setText(Text(m_option.Caption()));
    // "12" alone says little: the option is read with the label of its group.
    const QString group = SpokenLabelOf(View().Model(), m_option);
    const QString own = SpokenCaption(m_option.Caption());
    if (group != m_spokenGroup || own != m_spokenOwn || m_widget->accessibleName().isEmpty()) {
      m_spokenGroup = group;
      m_spokenOwn = own;
      SetSpokenName(*m_widget, SpokenOption(group, own));
    }
    m_widget->setChecked(m_option.Value());
    FitFont(m_widget, m_widget->width());
  }

 private:
  platform::OptionButton& m_option;
  OptionRadio* m_widget;
  ArrowsSelectOption m_arrows;
  // What the spoken name was made of: it is worded again only when they change.
  QString m_spokenGroup;
  QString m_spokenOwn;
};

class CommandBinding : public Binding {
 public:
  CommandBinding(FormView& view, platform::CommandButton& button, QWidget* parent)
      : Binding(view, button), m_button(button), m_widget(new QPushButton(parent)) {
    m_widget->setObjectName(Text(button.Name()));
    // The default button's frame is the style's focus colour already.
    AddFocusCue(*m_widget);
    // FormView handles Enter and Esc itself.
    m_widget->setAutoDefault(false);
    QObject::connect(m_widget, &QPushButton::clicked, m_widget,
                     [this] { View().Dispatch([this] { m_button.UserClick(); }, FormView::Work::MaySave); });
  }
  QWidget* Widget() const override { return m_widget; }
  QWidget* FocusWidget() const override { return m_widget; }
  void Mirror() override {
    MirrorCommon();
    // "确认(&O)": Qt reads '&' as the access key, as the design does.
    m_widget->setText(Text(m_button.Caption()));
    SetSpokenName(*m_widget, SpokenCaption(m_button.Caption()));
    m_widget->setDefault(m_button.IsDefault());
    // A push button's size hint has a style minimum wider than the text; only
    // the caption itself has to fit.
    QString shown = m_widget->text();
    shown.remove('&');
    QFont font = m_widget->font();
    while (QFontMetrics(font).horizontalAdvance(shown) + 8 > m_widget->width() &&
           font.pointSizeF() > kSmallestPointSize) {
      font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    m_widget->setFont(font);
  }

 private:
  platform::CommandButton& m_button;
  QPushButton* m_widget;
};

// A control kind this front end does not know is shown as an empty, disabled
// box, so that the form still opens.
class PlaceholderBinding : public Binding {
 public:
  PlaceholderBinding(FormView& view, platform::Control& control, QWidget* parent)
      : Binding(view, control), m_widget(new QFrame(parent)) {
    m_widget->setFrameShape(QFrame::Box);
  }
  QWidget* Widget() const override { return m_widget; }
  void Mirror() override {
    MirrorCommon();
    m_widget->setEnabled(false);
  }

 private:
  QFrame* m_widget;
};

template <class B, class C>
std::unique_ptr<Binding> Make(FormView& view, platform::Control& control, QWidget* parent) {
  if (auto* typed = dynamic_cast<C*>(&control); typed != nullptr) return std::make_unique<B>(view, *typed, parent);
  return std::make_unique<PlaceholderBinding>(view, control, parent);
}

}  // namespace

std::unique_ptr<Binding> MakeBinding(FormView& view, platform::Control& control, QWidget* parent) {
  using platform::ControlKind;
  switch (control.Kind()) {
    case ControlKind::Label:
      return Make<LabelBinding, platform::Label>(view, control, parent);
    case ControlKind::Frame:
      return Make<FrameBinding, platform::Frame>(view, control, parent);
    case ControlKind::TextBox:
      return Make<TextBoxBinding, platform::TextBox>(view, control, parent);
    case ControlKind::UpDown:
      return Make<UpDownBinding, platform::UpDown>(view, control, parent);
    case ControlKind::CheckBox:
      return Make<CheckBoxBinding, platform::CheckBox>(view, control, parent);
    case ControlKind::OptionButton:
      return Make<OptionBinding, platform::OptionButton>(view, control, parent);
    case ControlKind::CommandButton:
      return Make<CommandBinding, platform::CommandButton>(view, control, parent);
    case ControlKind::TreeView:
      return Make<TreeBinding, platform::TreeView>(view, control, parent);
    case ControlKind::Grid:
      return Make<GridBinding, platform::PeriodGrid>(view, control, parent);
  }
  return std::make_unique<PlaceholderBinding>(view, control, parent);
}

}  // namespace ostrel::gui
