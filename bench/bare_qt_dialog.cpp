// The least a Qt program does to show a dialog and take a picture of it: the
// yardstick for the launcher's start-up. It shows an empty QDialog, lets Qt
// paint it, grabs it to the PNG named on the command line and exits, the same
// steps the launcher takes for --screenshot.
//   bare_qt_dialog PNG
//   bare_qt_dialog --text PNG    the same dialog with a Chinese caption and a
//                                text box in the two faces the period form
//                                uses under chs: what showing any text costs
//   bare_qt_dialog --load-only   exits at once: the cost of loading Qt alone
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool withText = argc == 3 && std::strcmp(argv[1], "--text") == 0;
  if (argc != 2 && !withText) {
    std::fprintf(stderr, "usage: %s [--text] PNG\n", argv[0]);
    return 2;
  }
  if (std::strcmp(argv[1], "--load-only") == 0) return 0;
  const char* png = argv[argc - 1];
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("bare"));
  if (withText) {
    // The same size as the empty dialog (a dialog with children and no
    // layout would shrink to them), so that both pictures cost the same to
    // write.
    dialog.resize(dialog.size());
    // The form's own font under chs and the design's Arial as the launcher
    // maps them; no fallback list is needed, both faces are installed.
    QFont caption(QStringLiteral("Noto Sans CJK SC"));
    caption.setPointSizeF(9.0);
    dialog.setFont(caption);
    auto* label = new QLabel(QStringLiteral("启用会计年度："), &dialog);
    label->setGeometry(8, 8, 100, 22);
    auto* box = new QLineEdit(QStringLiteral("2020"), &dialog);
    QFont digits(QStringLiteral("Liberation Sans"));
    digits.setPointSizeF(9.0);
    box->setFont(digits);
    box->setGeometry(112, 8, 73, 22);
  }
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
  QApplication::processEvents();
  const QPixmap picture = dialog.grab();
  if (picture.isNull() || !picture.save(QString::fromLocal8Bit(png), "PNG")) {
    std::fprintf(stderr, "bare_qt_dialog: cannot write %s\n", png);
    return 1;
  }
  std::printf("%s\n", png);
  return 0;
}
