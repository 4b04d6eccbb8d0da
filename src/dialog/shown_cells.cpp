// The year shown written into the grid's cells. The cells show the value; the
// dialog reads none of it back from them (a person's typing arrives through
// the grid's editor, qr_CellEvent).
#include "dialog/frm_fiscal.h"
#include "platform/variant.h"

namespace ostrel::dialog {

void frmFiscal::ShowPeriodCells(int32_t first) {
  for (int32_t p = first; p <= m_shownYear.Count(); ++p) {
    const periods::ShownPeriod& period = m_shownYear.Period(p);
    const int32_t row = RowOfPeriod(p);
    qr.Cell(row, 1).SetCellText(period.number);
    qr.Cell(row, 2).SetCellText(period.start);
    qr.Cell(row, 2).SetCellData(period.end ? platform::Variant(*period.end) : platform::Variant());
  }
}

}  // namespace ostrel::dialog
