#include "contracts/save_gate.h"

#include <algorithm>
#include <regex>
#include <utility>

#include "contracts/account_set_reader.h"
#include "platform/text.h"

namespace ostrel::contracts {

namespace {

// The years the state holds rows of, each once, rising.
std::vector<int32_t> YearsOf(const periods::AccountSetState& state) {
  std::vector<int32_t> years;
  for (const periods::StoredPeriod& row : state.periods) {
    if (row.year) years.push_back(*row.year);
  }
  std::sort(years.begin(), years.end());
  years.erase(std::unique(years.begin(), years.end()), years.end());
  return years;
}

}  // namespace

SaveGate::SaveGate(Connection& connection, std::vector<int32_t> years)
    : m_connection(&connection), m_years(std::move(years)) {
  // The reader adds the start year the ledger names now.
  const periods::AccountSetState state = ReadAccountSetState(connection, m_years);
  if (const auto start = LedgerStartYear(state.ledger)) m_years.push_back(*start);
  m_read = YearsOf(state);
  m_before = periods::CheckAccountSet(state);
}

std::vector<periods::Finding> SaveGate::NewFindings(std::optional<bool> period13Stored) const {
  const periods::AccountSetState state = ReadAccountSetState(*m_connection, m_years, period13Stored);
  std::vector<int32_t> years = m_years;
  if (const auto start = LedgerStartYear(state.ledger)) years.push_back(*start);
  // Judged: the years read before, and a neighbour read now only that the
  // save must have added (no year read before lies between it and a year
  // of the save). A neighbour beyond one read before is a stored year that
  // became a neighbour when the save deleted the years between: what it had
  // before was not read, so only what involves the save's own years counts.
  std::vector<int32_t> judged = m_read;
  for (const int32_t year : YearsOf(state)) {
    if (std::binary_search(m_read.begin(), m_read.end(), year)) continue;
    const bool added = std::any_of(years.begin(), years.end(), [&](int32_t own) {
      const auto low = std::upper_bound(m_read.begin(), m_read.end(), std::min(own, year));
      return low == m_read.end() || *low >= std::max(own, year);
    });
    if (added) judged.push_back(year);
  }
  judged.insert(judged.end(), years.begin(), years.end());
  return FindingsAdded(m_before, periods::CheckAccountSet(state), judged);
}

std::vector<int32_t> YearsOfFinding(const periods::Finding& finding) {
  std::vector<int32_t> years;
  if (finding.rule != periods::Rule::YearPeriods && finding.rule != periods::Rule::AcrossYears) return years;
  years.push_back(finding.year);
  // The other period a finding names: "... year 2010 period 1 (...)".
  static const std::regex kOther(R"re(year (-?\d+) period)re");
  for (std::sregex_iterator it(finding.what.begin(), finding.what.end(), kOther), end; it != end; ++it) {
    years.push_back(static_cast<int32_t>(platform::LeadingNumber((*it)[1].str())));
  }
  return years;
}

std::vector<periods::Finding> FindingsAdded(const std::vector<periods::Finding>& before,
                                            const std::vector<periods::Finding>& after,
                                            const std::vector<int32_t>& years) {
  std::vector<periods::Finding> added;
  for (const periods::Finding& finding : after) {
    if (std::find(before.begin(), before.end(), finding) != before.end()) continue;
    const std::vector<int32_t> concerned = YearsOfFinding(finding);
    const bool aboutWritten =
        concerned.empty() || std::any_of(concerned.begin(), concerned.end(), [&years](int32_t year) {
          return std::find(years.begin(), years.end(), year) != years.end();
        });
    if (aboutWritten) added.push_back(finding);
  }
  return added;
}

}  // namespace ostrel::contracts
