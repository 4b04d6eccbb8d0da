#include "gui/qt_ui.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "gui/busy_pointer.h"
#include "gui/form_view.h"
#include "gui/shown_picture.h"
#include "platform/form.h"

namespace ostrel::gui {

namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Pixels a line of a refusal's text may take before it wraps.
constexpr int kNotationTextWidth = 420;

QWidget* Owner() {
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr) return modal;
  return QApplication::activeWindow();
}

double LogicalDpi(bool horizontal) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 96.0;
  double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
  return dpi > 0.0 ? dpi : 96.0;
}

}  // namespace

ButtonTexts ButtonTextsFor(const std::string& languageId) {
  // Yes and No take access keys, Y and N in every language.
  if (languageId == "en") return {"OK", "&Yes", "&No"};
  if (languageId == "cht") return {"確定", "是(&Y)", "否(&N)"};
  return {"确定", "是(&Y)", "否(&N)"};
}

// A box opened by a handler runs an event loop of its own while the action is
// not over: the form behind it shows the models as they are now.
void QtUi::MirrorBehindBox() {
  if (m_view != nullptr && m_view->Dispatching()) m_view->MirrorAll();
}

QtUi::QtUi(std::string languageId) : m_languageId(std::move(languageId)) {}

QtUi::~QtUi() {
  if (m_hourglass) QApplication::restoreOverrideCursor();
}

platform::MsgAnswer QtUi::MessageBox(const std::string& text, const std::string& title, platform::MsgButtons buttons,
                                     platform::MsgIcon icon) {
  MirrorBehindBox();
  const ArrowOverBusy arrow;
  QMessageBox box(Owner());
  box.setWindowTitle(Text(title));
  box.setText(Text(text));
  // A screen reader reads the box's own description as it opens, not only
  // the label inside it that a person may never reach.
  box.setAccessibleDescription(Text(text));
  switch (icon) {
    case platform::MsgIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case platform::MsgIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case platform::MsgIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case platform::MsgIcon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
  }
  const ButtonTexts texts = ButtonTextsFor(m_languageId);
  if (buttons == platform::MsgButtons::YesNo) {
    QPushButton* yes = box.addButton(Text(texts.yes), QMessageBox::YesRole);
    QPushButton* no = box.addButton(Text(texts.no), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? platform::MsgAnswer::Yes : platform::MsgAnswer::No;
  }
  QPushButton* ok = box.addButton(Text(texts.ok), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
  return platform::MsgAnswer::Ok;
}

void QtUi::ShowNotation(const std::string& title, const std::string& text) {
  MirrorBehindBox();
  const ArrowOverBusy arrow;
  // A refusal: the warning icon beside its text, the box as large as the
  // text needs (lines wrap at a readable width), the text selectable so that
  // it can be copied into a support request.
  QDialog dialog(Owner());
  dialog.setObjectName("notation");
  dialog.setWindowTitle(Text(title));
  dialog.setAccessibleDescription(Text(text));  // read as it opens, as a message box's
  auto* layout = new QGridLayout(&dialog);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setHorizontalSpacing(12);
  auto* icon = new QLabel(&dialog);
  icon->setObjectName("notationIcon");
  const int side = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
  icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, &dialog).pixmap(side, side));
  icon->setAlignment(Qt::AlignTop);
  layout->addWidget(icon, 0, 0);
  auto* body = new QLabel(Text(text), &dialog);
  body->setObjectName("notationText");
  body->setTextFormat(Qt::PlainText);
  body->setWordWrap(true);
  body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  const QFontMetrics metrics(body->font());
  const int oneLine = metrics.horizontalAdvance(Text(text));
  body->setMinimumWidth(std::min(oneLine + 2, kNotationTextWidth));
  body->setMaximumWidth(kNotationTextWidth);
  layout->addWidget(body, 0, 1);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(Text(ButtonTextsFor(m_languageId).ok), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  layout->addWidget(buttons, 1, 0, 1, 2);
  dialog.exec();
}

void QtUi::RunModal(platform::Form& form) {
  // The window active now owns the form: it is centred on that one.
  FormView view(form, TwipsPerPixelX(), TwipsPerPixelY(), m_languageId, Owner());
  FormView* const outer = m_view;
  m_view = &view;
  struct Restore {
    FormView*& current;
    FormView* previous;
    ~Restore() { current = previous; }
  } restore{m_view, outer};
  view.show();
  // The offscreen platform has no stacking order and says so on raise().
  if (QGuiApplication::platformName() != "offscreen") {
    view.raise();
    view.activateWindow();
  }
  view.MarkActivated();
  view.Dispatch([&form] { form.Activate(); });
  if (!form.IsLoaded()) return;
  if (!m_screenshotPath.empty()) {
    QApplication::processEvents();
    view.MirrorAll();
    const QPixmap picture = ShownPicture(view);
    m_screenshotError.reset();
    if (picture.isNull() || !picture.save(Text(m_screenshotPath), "PNG")) {
      m_screenshotError = "cannot write the picture to " + m_screenshotPath;
    }
    view.Dispatch([&form] { form.PressCloseBox(); });
    return;
  }
  view.exec();
  // A dialog closed by other means (the application quitting) still unloads.
  if (form.IsLoaded()) form.PressCloseBox();
}

double QtUi::TwipsPerPixelX() const {
  return 1440.0 / LogicalDpi(true);
}
double QtUi::TwipsPerPixelY() const {
  return 1440.0 / LogicalDpi(false);
}

void QtUi::PointerChanged(platform::Form&, platform::MousePointer pointer) {
  const bool hourglass = pointer == platform::MousePointer::Hourglass;
  if (hourglass == m_hourglass) return;
  if (hourglass) {
    PushPointer(Qt::WaitCursor);
  } else {
    PopPointer();
  }
  m_hourglass = hourglass;
}

}  // namespace ostrel::gui
