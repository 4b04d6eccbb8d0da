// The yardstick for the launcher's start-up with the period form's own
// controls: a plain Qt dialog laid out as the form is (two spin boxes with
// their captions, a tree of three years, a 13-row two-column grid, a check
// box, two radio buttons, two buttons), with the form's Chinese captions and
// the faces the launcher asks for under chs, and no database, no component
// library, no translation. It shows the dialog, lets Qt paint it, grabs the
// painted frame to the PNG named on the command line and exits: the steps
// `ostrel open --screenshot` takes, so that the time to the picture written
// compares the two to their first painted frame.
//   same_form_dialog PNG
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStringList>
#include <QTableWidget>
#include <QTreeWidget>
#include <cstdio>

namespace {

// The design's geometry is in twips; 15 twips make a pixel at 96 dpi.
QRect Place(int left, int top, int width, int height) {
  return {left / 15, top / 15, width / 15, height / 15};
}

// What the launcher asks Qt for: the design's face first, then the CJK faces
// in the order chs prefers, then a face that always exists.
QFont FormFont(const QString& designFace) {
  QFont font;
  font.setFamilies(QStringList{designFace, QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK TC"),
                               QStringLiteral("DejaVu Sans")});
  font.setPointSizeF(9.0);
  return font;
}

template <typename Widget>
Widget* Put(QDialog& dialog, Widget* widget, QRect place, const QFont& font) {
  widget->setParent(&dialog);
  widget->setGeometry(place);
  widget->setFont(font);
  return widget;
}

QSpinBox* SpinBox(int minimum, int maximum, int value) {
  auto* box = new QSpinBox;
  box->setRange(minimum, maximum);
  box->setValue(value);
  box->setReadOnly(true);
  return box;
}

QFrame* Rule() {
  auto* rule = new QFrame;
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  return rule;
}

void Build(QDialog& dialog) {
  const QFont songTi = FormFont(QStringLiteral("宋体"));
  const QFont arial = FormFont(QStringLiteral("Arial"));
  dialog.setWindowTitle(QStringLiteral("会计期间"));
  dialog.setFont(songTi);
  dialog.setFixedSize(7575 / 15, 6075 / 15);

  Put(dialog, new QLabel(QStringLiteral("启用会计年度：")), Place(200, 180, 1260, 180), songTi)->adjustSize();
  Put(dialog, SpinBox(1900, 2100, 2020), Place(1560, 120, 1335, 330), arial);
  Put(dialog, new QLabel(QStringLiteral("启用会计期间：")), Place(3360, 180, 1260, 180), songTi)->adjustSize();
  Put(dialog, SpinBox(1, 12, 1), Place(4680, 120, 1320, 330), arial);
  Put(dialog, Rule(), Place(0, 600, 7815, 30), songTi);

  Put(dialog, new QLabel(QStringLiteral("会计年度")), Place(200, 720, 2535, 255), songTi);
  auto* calendar = Put(dialog, new QCheckBox(QStringLiteral("自然年度会计期间")), Place(2880, 720, 1935, 255), songTi);
  calendar->setLayoutDirection(Qt::RightToLeft);  // the caption on the left, as the form has it
  Put(dialog, new QLabel(QStringLiteral("会计期间数")), Place(5040, 720, 900, 180), songTi)->adjustSize();
  Put(dialog, new QRadioButton(QStringLiteral("12")), Place(6120, 720, 615, 255), arial)->setChecked(true);
  Put(dialog, new QRadioButton(QStringLiteral("13")), Place(6840, 720, 615, 255), arial);

  auto* tree = Put(dialog, new QTreeWidget, Place(120, 1080, 2535, 4335), songTi);
  tree->setHeaderHidden(true);
  auto* all = new QTreeWidgetItem(tree, QStringList{QStringLiteral("会计期间")});
  for (const char* year : {"2020", "2021", "2022"}) new QTreeWidgetItem(all, QStringList{QString::fromLatin1(year)});
  all->setExpanded(true);
  tree->setCurrentItem(all->child(0));

  // The form's grid: a caption row and the twelve periods of 2020.
  auto* grid = Put(dialog, new QTableWidget(13, 2), Place(2880, 1080, 4575, 4335), songTi);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setMinimumSectionSize(20);
  grid->verticalHeader()->setDefaultSectionSize(20);  // all thirteen rows in view, as on the form
  grid->setColumnWidth(0, 80);
  grid->setColumnWidth(1, 180);
  grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("会计期间")));
  grid->setItem(0, 1, new QTableWidgetItem(QStringLiteral("开始时间")));
  for (int period = 1; period <= 12; ++period) {
    grid->setItem(period, 0, new QTableWidgetItem(QString::number(period)));
    grid->setItem(period, 1, new QTableWidgetItem(QStringLiteral("2020-%1-01").arg(period, 2, 10, QLatin1Char('0'))));
  }

  Put(dialog, Rule(), Place(0, 5520, 7935, 30), songTi);
  Put(dialog, new QPushButton(QStringLiteral("确认(&O)")), Place(5160, 5640, 1095, 315), songTi)->setDefault(true);
  Put(dialog, new QPushButton(QStringLiteral("关闭(&C)")), Place(6360, 5640, 1095, 315), songTi);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PNG\n", argv[0]);
    return 2;
  }
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QDialog dialog;
  Build(dialog);
  dialog.show();
  QApplication::processEvents();
  // As the launcher takes its picture offscreen: what the window painted into
  // its buffer, not a fresh rendering of the widgets.
  QApplication::processEvents();
  QPixmap picture;
  if (QScreen* screen = dialog.screen(); screen != nullptr) picture = screen->grabWindow(dialog.winId());
  if (picture.isNull()) picture = dialog.grab();
  if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "same_form_dialog: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s\n", argv[1]);
  return 0;
}
