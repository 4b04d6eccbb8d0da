// Editing period dates: the grid's edit notifications and the cascade of later
// start dates.
#include <optional>
#include <string>
#include <variant>

#include "dialog/frm_fiscal.h"
#include "platform/date.h"

namespace ostrel::dialog {

namespace {

using platform::Date;
using platform::Variant;

// A period starts on a day; a time typed with the date is dropped so that it
// cannot reach the cell texts, the previous period's end or the edit record.
Date DayOf(const Date& date) {
  return Date::FromYmd(date.Year(), date.Month(), date.Day());
}

std::optional<Date> DateOfText(const std::string& text) {
  return platform::TryTextToDate(text);
}

// The end date attached to a start-date cell. A cell whose end was never
// written (a row a layout change added) reads as the zero date, as the legacy
// conversion of an empty value did; Null, a Boolean or a text that is no date
// is not a date.
std::optional<Date> DateOfData(const Variant& data) {
  const auto& value = data.Value();
  if (std::holds_alternative<Date>(value)) return std::get<Date>(value);
  if (std::holds_alternative<platform::EmptyValue>(value)) return Date();
  if (std::holds_alternative<std::string>(value)) return DateOfText(std::get<std::string>(value));
  if (std::holds_alternative<double>(value)) return Date::FromSerial(std::get<double>(value));
  if (std::holds_alternative<int32_t>(value)) return Date::FromSerial(std::get<int32_t>(value));
  if (std::holds_alternative<int16_t>(value)) return Date::FromSerial(std::get<int16_t>(value));
  return std::nullopt;
}

// The start of the period `months` after an edited one that now starts on
// `newDate`. A start late in the month follows the month ends: the day after
// the month-shifted previous end, so a short month pushes it to the 1st. No
// start reaches `limit`, the first period's anniversary.
Date CascadedStart(const Date& newDate, int months, const Date& limit) {
  const Date start = newDate.Day() > 28 ? newDate.AddDays(-1).AddMonths(months).AddDays(1) : newDate.AddMonths(months);
  return start >= limit ? limit.AddDays(-1) : start;
}

// The last day a date can hold.
const Date kLastDate = Date::FromYmd(9999, 12, 31);

}  // namespace

void frmFiscal::qr_CellEvent(int32_t code, int32_t row, int32_t col, int32_t source) {
  if (source != platform::kSourceUser) return;

  if (code == platform::kCellEditStart) {
    qr.SetTag(qr.Cell(row, col).CellText());
    return;
  }
  if (code != platform::kCellEditEnd) return;

  platform::GridEditor& editor = qr.Editor();
  auto refuse = [&] { editor.SetEditText(qr.Tag()); };

  // Every value the edit depends on is read before anything is written, so
  // that an edit that cannot be carried out changes nothing but the editor.
  const std::optional<Date> typed = DateOfText(editor.EditText());
  if (!typed) return refuse();
  const Date newDate = DayOf(*typed);
  const std::optional<Date> oldDate = DateOfText(qr.Tag());
  if (!oldDate) return refuse();

  const std::optional<Date> firstStart = row == 2 ? newDate : DateOfText(qr.Cell(2, col).CellText());
  if (!firstStart) return refuse();  // the cascade's limit
  // A cascade whose later starts would pass the last day a date can hold is
  // refused like a text that is no date; the starts rise, so the last tells.
  const int32_t rows = qr.RowCount();
  if (rows > row && CascadedStart(newDate, rows - row, firstStart->AddYears(1)) > kLastDate) return refuse();

  const bool changed = DayOf(*oldDate) != newDate;
  const bool record = changed && (m_lChangedRow == 0 || m_lChangedRow >= row);
  const bool followsRecord = changed && !record && row == m_lChangedRow + 1;

  std::optional<Date> oldBegin;
  std::optional<Date> oldEnd;
  if (record) {
    oldBegin = DateOfText(qr.Cell(row, col).CellText());
    oldEnd = DateOfData(qr.Cell(row, col).CellData());
    if (!oldBegin || !oldEnd) return refuse();
  }
  std::optional<Date> recordedNewEnd;
  if (followsRecord) {
    // The recorded period is the one before this row: its end becomes the day
    // before the new start (written just below for every row after the first).
    recordedNewEnd =
        row > 2 ? std::optional<Date>(newDate.AddDays(-1)) : DateOfData(qr.Cell(m_lChangedRow, col).CellData());
    if (!recordedNewEnd) return refuse();
  }

  if (changed) {
    if (row > 2) qr.Cell(row - 1, col).SetCellData(Variant(newDate.AddDays(-1)));
    if (record) {
      m_lChangedRow = row;
      m_dtOldBegin = *oldBegin;
      m_dtOldEnd = *oldEnd;
      m_dtNewBegin = newDate;
      m_dtNewEnd = *oldEnd;
    } else if (followsRecord) {
      m_dtNewEnd = *recordedNewEnd;
    }
  }

  qr.Cell(row, col).SetCellText(newDate);
  CascadePeriodDates(row, col, newDate);
}

void frmFiscal::ClearEditRecord() {
  m_lChangedRow = 0;
  m_dtOldBegin = Date();
  m_dtOldEnd = Date();
  m_dtNewBegin = Date();
  m_dtNewEnd = Date();
}

void frmFiscal::CascadePeriodDates(int32_t row, int32_t col, const platform::Date& newDate) {
  // No later period may start on or after the first period's anniversary.
  const Date limit = platform::TextToDate(qr.Cell(2, col).CellText()).AddYears(1);
  const int32_t rows = qr.RowCount();
  for (int32_t k = row + 1; k <= rows; ++k) {
    qr.Cell(k, col).SetCellText(platform::DateToText(CascadedStart(newDate, k - row, limit)));
  }
}

}  // namespace ostrel::dialog
