// The grid as people read it: a whole year of 13 periods at the form's size,
// in each language, with nothing scrolled away or clipped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

#include "fiscal_view_fixture.h"

namespace ostrel::gui::testing {
namespace {

class WholeYear : public FiscalViewTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WholeYear, ThirteenPeriodsFitWithoutAScrollbarAndTheirNumbersAreNeverCut) {
  UseLanguage(GetParam());
  set->AddCalendarYear(2012, 13);
  set->SetProfile("GL", "StartYear", "2012");
  Open();
  QTableWidget* grid = Grid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->rowCount(), 13);

  const auto wholeYearShows = [grid] {
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
    const QRect viewport = grid->viewport()->rect();
    for (int row = 0; row < grid->rowCount(); ++row) {
      SCOPED_TRACE(row + 1);
      for (int col = 0; col < 2; ++col) {
        const QRect cell = grid->visualRect(grid->model()->index(row, col));
        EXPECT_TRUE(viewport.contains(cell)) << "cell (" << row + 1 << ", " << col + 1 << ") is cut";
      }
      const QString number = grid->item(row, 0)->text();
      EXPECT_LE(grid->fontMetrics().horizontalAdvance(number) + 6, grid->columnWidth(0)) << number.toStdString();
      EXPECT_LE(grid->fontMetrics().height(), grid->rowHeight(row)) << "the text is taller than its row";
    }
    EXPECT_TRUE(grid->rect().contains(grid->horizontalHeader()->geometry()));
  };
  wholeYearShows();

  // A person selects the last start date and then a number: nothing moves.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(12, 1)).center());
  QApplication::processEvents();
  wholeYearShows();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(9, 0)).center());
  QApplication::processEvents();
  wholeYearShows();
}

INSTANTIATE_TEST_SUITE_P(Languages, WholeYear, ::testing::Values("chs", "en", "cht"));

}  // namespace
}  // namespace ostrel::gui::testing
