// A handler fills the grid cell by cell; the widget follows once the action
// ends, and a message box the handler opens half-way already has the form
// behind it as the models are.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "gui/form_view.h"
#include "gui/qt_ui.h"
#include "platform/form.h"
#include "platform/period_grid.h"

namespace ostrel::gui {
namespace {

using ::testing::ElementsAre;

class FillingForm : public platform::Form {
 public:
  FillingForm() : Form("frmFilling") {
    SetClientSize(7575, 6075);
    qr.SetPlace({120, 120, 4575, 4335});
    cmdFill.SetCaption("填充");
    cmdFill.SetPlace({5160, 5640, 1095, 315});
    AddControl(qr);
    AddControl(cmdFill);
    qr.SetRowCount(4);
    cmdFill.Click = [this] {
      for (int row = 2; row <= 4; ++row) qr.Cell(row, 2).SetCellText("2010-0" + std::to_string(row - 1) + "-01");
      platform::Ui().MessageBox("已填充", "提示", platform::MsgButtons::Ok, platform::MsgIcon::Information);
      qr.Cell(4, 2).SetCellText("2010-12-31");
    };
  }
  platform::PeriodGrid qr{"qr"};
  platform::CommandButton cmdFill{"cmdFill"};
};

std::vector<std::string> Column(const QTableWidget& table, int column) {
  std::vector<std::string> texts;
  for (int row = 0; row < table.rowCount(); ++row) {
    const QTableWidgetItem* item = table.item(row, column);
    texts.push_back(item != nullptr ? item->text().toStdString() : std::string());
  }
  return texts;
}

TEST(GridMirror, AHandlersCellsShowBehindItsBoxAndWhenItEnds) {
  FillingForm form;
  form.EnsureLoaded();
  QtUi ui("chs");
  platform::ScopedUi scoped(ui);
  std::vector<std::string> behindTheBox;
  std::vector<std::string> atTheEnd;
  // Runs inside the modal run: presses the button; the box that follows is
  // read and closed from inside its own loop.
  QTimer::singleShot(0, [&] {
    auto* view = qobject_cast<FormView*>(QApplication::activeModalWidget());
    ASSERT_NE(view, nullptr);
    auto* table = view->findChild<QTableWidget*>("qr");
    ASSERT_NE(table, nullptr);
    QTimer::singleShot(0, [&, table] {
      behindTheBox = Column(*table, 1);
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    view->findChild<QPushButton*>("cmdFill")->click();
    atTheEnd = Column(*table, 1);
    form.Unload();
  });
  form.ShowModal();
  EXPECT_THAT(behindTheBox, ElementsAre("2010-01-01", "2010-02-01", "2010-03-01"));
  EXPECT_THAT(atTheEnd, ElementsAre("2010-01-01", "2010-02-01", "2010-12-31"));
}

}  // namespace
}  // namespace ostrel::gui
