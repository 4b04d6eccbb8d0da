#include "periods/shown_year.h"

#include <cstddef>
#include <string>
#include <utility>

#include "platform/error.h"

namespace ostrel::periods {

namespace {

using platform::Date;

bool SameDay(const Date& a, const Date& b) {
  return a.Year() == b.Year() && a.Month() == b.Month() && a.Day() == b.Day();
}

}  // namespace

ShownYear::ShownYear(int32_t year, std::vector<ShownPeriod> periods, bool calendarMonths)
    : m_year(year), m_periods(std::move(periods)), m_calendarMonths(calendarMonths), m_savedStarts(Starts()) {}

const ShownPeriod& ShownYear::Period(int32_t period) const {
  if (period < 1 || period > Count()) {
    throw platform::Error(platform::kErrSubscript, platform::ErrorText("下标越界：%1", {std::to_string(period)}),
                          "ShownYear");
  }
  return m_periods[static_cast<std::size_t>(period - 1)];
}

std::vector<Date> ShownYear::Starts() const {
  std::vector<Date> starts;
  starts.reserve(m_periods.size());
  for (const ShownPeriod& period : m_periods) starts.push_back(period.start);
  return starts;
}

void ShownYear::LayOut(const std::vector<Date>& starts) {
  m_periods.resize(starts.size());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    m_periods[i].number = platform::Variant(static_cast<int32_t>(i + 1));
    m_periods[i].start = starts[i];
  }
}

void ShownYear::Take(int32_t period, const StartEdit& edit) {
  Period(period);  // the period exists
  if (edit.priorEnd && period > 1) m_periods[static_cast<std::size_t>(period - 2)].end = *edit.priorEnd;
  m_periods[static_cast<std::size_t>(period - 1)].start = edit.newDate;
  for (std::size_t k = 0; k < edit.laterStarts.size(); ++k) {
    m_periods.at(static_cast<std::size_t>(period) + k).start = edit.laterStarts[k];
  }
  m_record = edit.record;
}

bool ShownYear::IsDirty() const {
  if (m_savedStarts.size() != m_periods.size()) return true;
  for (std::size_t i = 0; i < m_periods.size(); ++i) {
    if (!SameDay(m_periods[i].start, m_savedStarts[i])) return true;
  }
  return false;
}

}  // namespace ostrel::periods
