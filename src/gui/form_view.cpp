#include "gui/form_view.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <optional>

#include "gui/binding.h"
#include "gui/busy_pointer.h"
#include "gui/fonts.h"
#include "gui/grid_binding.h"
#include "gui/qt_ui.h"
#include "gui/twips.h"
#include "gui/window_icons.h"
#include "localisation/mdl_language.h"
#include "platform/error.h"

namespace ostrel::gui {

namespace {

// An in-place editor of an item view: a widget inside the view's viewport.
bool InCellEditor(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    auto* view = qobject_cast<QAbstractItemView*>(w);
    if (view != nullptr) return w != widget;
  }
  return false;
}

}  // namespace

FormView::FormView(platform::Form& form, double twipsPerPixelX, double twipsPerPixelY, std::string languageId,
                   QWidget* parent)
    : QDialog(parent),
      m_form(&form),
      m_tppX(twipsPerPixelX),
      m_tppY(twipsPerPixelY),
      m_languageId(std::move(languageId)) {
  setModal(true);
  setObjectName(QString::fromStdString(form.Name()));
  // Widgets made with the form's font from the start: no style font is looked
  // up only to be replaced.
  setFont(QtFont(form.Font(), m_languageId));

  for (platform::Control* control : form.Controls()) {
    m_bindings.push_back(MakeBinding(*this, *control, this));
  }
  QWidget* previous = nullptr;
  for (auto& binding : m_bindings) {
    QWidget* focus = binding->FocusWidget();
    if (focus == nullptr) continue;
    if (previous != nullptr) QWidget::setTabOrder(previous, focus);
    previous = focus;
  }
  form.SetObserver([this](platform::Form&) { MirrorForm(); });
  MirrorForm();
  MirrorAll();
}

FormView::~FormView() {
  m_form->SetObserver(nullptr);
  m_bindings.clear();  // each binding detaches from its control
}

void FormView::MirrorForm() {
  MirrorWindowKind();
  setWindowTitle(QString::fromStdString(m_form->Caption()));
  setFont(QtFont(m_form->Font(), m_languageId));
  if (m_form->IconKey() != m_iconKey) {
    m_iconKey = m_form->IconKey();
    setWindowIcon(WindowIcon(m_iconKey));
  }
  MirrorClientSize();
  if (!m_form->IsLoaded() && isVisible()) done(QDialog::Accepted);
}

void FormView::MirrorWindowKind() {
  const platform::FormBorderStyle border = m_form->BorderStyle();
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint;
  if (border == platform::FormBorderStyle::None) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
  }
  if (m_form->MinButton()) flags |= Qt::WindowMinimizeButtonHint;
  if (m_form->MaxButton()) flags |= Qt::WindowMaximizeButtonHint;
  if (border != platform::FormBorderStyle::Sizable) flags |= Qt::MSWindowsFixedSizeDialogHint;
  if (flags == windowFlags()) return;
  // Changing the flags of a shown window hides it; it comes back at its place.
  const bool shown = isVisible();
  setWindowFlags(flags);
  if (shown) show();
}

// A fixed border keeps the window at the design's client size. A sizable
// window takes a new client size from the model but keeps a size the person
// gave it while the model's stays the same.
void FormView::MirrorClientSize() {
  const QSize client(TwipsToPixels(m_form->ClientWidth(), m_tppX), TwipsToPixels(m_form->ClientHeight(), m_tppY));
  const bool fixed = m_form->BorderStyle() != platform::FormBorderStyle::Sizable;
  if (fixed) {
    setFixedSize(client);
  } else if (client != m_clientSize || minimumSize() == maximumSize()) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(client);
  }
  m_clientSize = client;
}

// Placed every time the window is shown, before the window system maps it.
void FormView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  const platform::FormStartUpPosition position = m_form->StartUpPosition();
  if (position != platform::FormStartUpPosition::CenterOwner &&
      position != platform::FormStartUpPosition::CenterScreen) {
    return;
  }
  QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QPoint centre = position == platform::FormStartUpPosition::CenterOwner && owner != nullptr
                            ? owner->frameGeometry().center()
                            : area.center();
  QRect frame = frameGeometry();
  frame.moveCenter(centre);
  // Never partly off the screen, even when the owner is.
  frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
  frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
  move(frame.topLeft());
}

void FormView::MirrorAll() {
  for (auto& binding : m_bindings) binding->Mirror();
}

void FormView::FinishCellEdits() {
  for (auto& binding : m_bindings) {
    if (auto* grid = dynamic_cast<GridBinding*>(binding.get()); grid != nullptr) grid->FinishOpenEditor();
  }
}

void FormView::Dispatch(const std::function<void()>& action, Work work) {
  const std::optional<BusyPointer> busy =
      work == Work::MaySave && m_dispatchDepth == 0 ? std::make_optional<BusyPointer>() : std::nullopt;
  ++m_dispatchDepth;
  try {
    action();
  } catch (const platform::Error& error) {
    // Left to the front end: a failure that leaves a handler is shown, the
    // dialog stays as the handler left it.
    ShowFailure(QString::fromStdString(localisation::DescribeError(error)));
  } catch (const std::exception& error) {
    ShowFailure(QString::fromUtf8(error.what()));
  }
  --m_dispatchDepth;
  if (m_dispatchDepth == 0) {
    if (m_form->IsLoaded()) {
      MirrorAll();
    } else {
      done(QDialog::Accepted);
    }
  }
}

// Like every box of the dialog: the title "Quorin提示" in the person's
// language, never the window's caption, and the warning's OK in that language.
void FormView::ShowFailure(const QString& text) {
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(localisation::GetResString("Quorin提示")), text,
                  QMessageBox::NoButton, this);
  box.setAccessibleDescription(text);  // read as it opens (gui/qt_ui.cpp)
  QPushButton* ok = box.addButton(QString::fromUtf8(ButtonTextsFor(m_languageId).ok), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
}

void FormView::PressButton(platform::CommandButton* button) {
  if (button == nullptr) return;
  Dispatch([button] { button->UserClick(); }, Work::MaySave);
}

void FormView::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const bool escape = event->key() == Qt::Key_Escape;
  // Ctrl+Tab moves on like Tab where no control uses it (the grid does not).
  if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
      event->modifiers().testFlag(Qt::ControlModifier)) {
    focusNextPrevChild(event->key() == Qt::Key_Tab && !event->modifiers().testFlag(Qt::ShiftModifier));
    event->accept();
    return;
  }
  if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  if ((enter || escape) && InCellEditor(focusWidget())) {
    // The cell editor has used the key (its delegate commits or reverts); the
    // key only bubbles up here afterwards.
    event->accept();
    return;
  }
  if (enter) {
    // A focused command button takes Enter for itself.
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused != nullptr) {
      focused->click();
    } else {
      PressButton(m_form->DefaultButton());
    }
    event->accept();
    return;
  }
  if (escape) {
    PressButton(m_form->CancelButton());
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// QDialog turns some window-system requests into reject(); the form decides
// when it ends, so reject is the close box too.
void FormView::reject() {
  if (m_form->IsLoaded()) {
    Dispatch([this] { m_form->PressCloseBox(); });
  } else {
    done(QDialog::Rejected);
  }
}

// QDialog::closeEvent would call reject() again; the form ends the dialog.
void FormView::closeEvent(QCloseEvent* event) {
  if (m_form->IsLoaded()) Dispatch([this] { m_form->PressCloseBox(); });
  if (m_form->IsLoaded()) {
    event->ignore();
  } else {
    event->accept();
  }
}

void FormView::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || !m_activated) return;
  if (!isActiveWindow()) {
    m_deactivated = true;
    return;
  }
  if (m_deactivated && m_form->IsLoaded()) {
    m_deactivated = false;
    Dispatch([this] { m_form->Activate(); });
  }
}

}  // namespace ostrel::gui
