// The two strings made of the grid's start dates: the PeriodDateList
// (YYYYMMDD per period, the dialog's fingerprint of the grid) and the
// MonthDayList (month number counted from the first period's year, and day).
#include <string>

#include "dialog/frm_fiscal.h"
#include "platform/error.h"

namespace ostrel::dialog {

namespace {

// Characters, not bytes: a one-character text is padded whatever its width.
std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char byte : text) {
    if ((byte & 0xC0u) != 0x80u) ++count;
  }
  return count;
}

}  // namespace

// Skip: a row whose text is not a date adds no group, and the groups after it
// move up.
std::string frmFiscal::GetPeriodDates(bool bMonthDay) {
  const int32_t rows = qr.RowCount();
  if (!bMonthDay) {
    std::string result;
    for (int32_t r = 2; r <= rows; ++r) {
      try {
        const platform::Date date = platform::TextToDate(qr.Cell(r, 2).CellText());
        result += std::to_string(date.Year()) + PadTwo(platform::Variant(date.Month())) +
                  PadTwo(platform::Variant(date.Day()));
      } catch (const platform::Error&) {
      }
    }
    return result;
  }

  m_strPeriodDates.clear();
  int32_t firstYear = 0;
  try {
    firstYear = platform::TextToDate(qr.Cell(2, 2).CellText()).Year();
  } catch (const platform::Error&) {
  }
  int32_t monthNumber = 0;
  for (int32_t r = 2; r <= rows; ++r) {
    try {
      const platform::Date date = platform::TextToDate(qr.Cell(r, 2).CellText());
      monthNumber = date.Month() + 12 * (date.Year() - firstYear);
    } catch (const platform::Error&) {
    }
    try {
      const platform::Date date = platform::TextToDate(qr.Cell(r, 2).CellText());
      m_strPeriodDates += PadTwo(platform::Variant(monthNumber)) + PadTwo(platform::Variant(date.Day()));
    } catch (const platform::Error&) {
    }
  }
  return {};
}

std::string frmFiscal::PadTwo(const platform::Variant& value) {
  const std::string text = value.ToText();
  return CharacterCount(text) == 1 ? "0" + text : text;
}

}  // namespace ostrel::dialog
