// The least a Qt program does to show a dialog and take a picture of it: the
// yardstick for the launcher's start-up. It shows an empty QDialog, lets Qt
// paint it, grabs it to the PNG named on the command line and exits, the same
// steps the launcher takes for --screenshot.
//   bare_qt_dialog PNG
//   bare_qt_dialog --load-only   exits at once: the cost of loading Qt alone
#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PNG\n", argv[0]);
    return 2;
  }
  if (std::strcmp(argv[1], "--load-only") == 0) return 0;
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("bare"));
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
  QApplication::processEvents();
  const QPixmap picture = dialog.grab();
  if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "bare_qt_dialog: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s\n", argv[1]);
  return 0;
}
