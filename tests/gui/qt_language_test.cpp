// Qt's own texts and conventions follow the person's language, whatever the
// process locale: CTest runs these cases under LANG=C and once more under
// LANG=zh_CN.UTF-8.
#include "gui/qt_language.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <memory>

#include "gui/date_cell_editor.h"

namespace ostrel::gui {
namespace {

struct LanguageCase {
  const char* languageId;
  Qt::DayOfWeek firstDay;
  const char* january;
  const char* undo;
  const char* lookIn;
  const char* open;
};

TEST(QtLanguage, QtsTextsAndWeekFollowTheLanguageNotTheProcessLocale) {
  const LanguageCase cases[] = {
      {"chs", Qt::Monday, "一月", "撤消(&U)", "查找范围：", "打开(&O)"},
      {"cht", Qt::Sunday, "1月", "復原(&U)", "尋找於：", "開啟(&O)"},
      {"en", Qt::Sunday, "January", "&Undo", "Look in:", "&Open"},
  };
  for (const LanguageCase& row : cases) {
    SCOPED_TRACE(row.languageId);
    const QtLanguage language(row.languageId);
    EXPECT_EQ(language.CatalogInstalled(), std::string(row.languageId) != "en");

    // The cell editor's calendar, on a day of January.
    DateCellEditor cell(nullptr);
    cell.setText("2009-01-15");
    cell.OpenCalendar();
    QCalendarWidget* calendar = cell.Calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->firstDayOfWeek(), row.firstDay);
    auto* month = calendar->findChild<QToolButton*>("qt_calendar_monthbutton");
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text().toStdString(), row.january);

    QLineEdit editor;
    const std::unique_ptr<QMenu> menu(editor.createStandardContextMenu());
    ASSERT_FALSE(menu->actions().isEmpty());
    // The shortcut follows a tab.
    EXPECT_EQ(menu->actions().front()->text().section(QLatin1Char('\t'), 0, 0).toStdString(), row.undo);

    QFileDialog chooser;
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    auto* lookIn = chooser.findChild<QLabel*>("lookInLabel");
    ASSERT_NE(lookIn, nullptr);
    EXPECT_EQ(lookIn->text().toStdString(), row.lookIn);
    auto* buttons = chooser.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Open), nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text().toStdString(), row.open);
  }
  EXPECT_EQ(QLocale().name(), QLocale::system().name()) << "the language is undone when it ends";
}

}  // namespace
}  // namespace ostrel::gui
