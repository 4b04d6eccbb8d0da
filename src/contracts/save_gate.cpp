#include "contracts/save_gate.h"

#include <algorithm>
#include <regex>
#include <utility>

#include "contracts/account_set_reader.h"
#include "contracts/dialect.h"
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

// The state the gate judges: the rows of the years its bounded read asked
// for, without the rows it read only for the journal.
periods::AccountSetState GateStateOf(const AccountSnapshot& snapshot) {
  AccountSnapshot own = snapshot;
  own.profile.clear();
  std::erase_if(own.periods, [&](const SnapshotPeriod& row) {
    const std::optional<int32_t> year = StoredWholeNumber(row.year);
    return !year || !std::binary_search(snapshot.yearsAsked.begin(), snapshot.yearsAsked.end(), *year);
  });
  return CheckedStateOf(own);
}

}  // namespace

SaveGate::SaveGate(Connection& connection, std::vector<int32_t> years, GateSharedRows shared)
    : m_connection(&connection), m_years(std::move(years)), m_shared(shared) {
  // A check column given spares the catalogue query; it is replaced below.
  m_rowsBefore =
      Read(std::nullopt, m_shared.balanceFromRebuild ? std::optional(periods::BalanceCheckColumn{}) : std::nullopt);
  m_stateBefore = GateStateOf(m_rowsBefore);
  // The reader adds the start year the ledger names now.
  if (const auto start = LedgerStartYear(m_stateBefore.ledger)) m_years.push_back(*start);
  m_read = YearsOf(m_stateBefore);
  if (!m_shared.balanceFromRebuild) m_before = periods::CheckAccountSet(m_stateBefore);
}

AccountSnapshot SaveGate::Read(std::optional<bool> period13Stored,
                               std::optional<periods::BalanceCheckColumn> balance) const {
  SnapshotRequest request = JudgedYearsRequest(m_years, period13Stored);
  request.balanceKnown = std::move(balance);
  request.below = m_shared.below;
  request.profile = m_shared.savedProfile ? ProfileRows::Saved : ProfileRows::None;
  return ReadSnapshot(*m_connection, request);
}

std::vector<periods::Finding> SaveGate::NewFindings(std::optional<bool> period13Stored,
                                                    std::optional<periods::BalanceCheckColumn> balance,
                                                    AccountSnapshot* rowsRead,
                                                    std::optional<periods::BalanceCheckColumn> balanceBefore) const {
  std::vector<periods::Finding> before = m_before;
  if (m_shared.balanceFromRebuild) {
    periods::AccountSetState state = m_stateBefore;
    if (balanceBefore) {
      state.balance = std::move(*balanceBefore);
    } else {
      state.balance = BalanceColumnOf(m_connection->GetDialect().ReadBalanceCheck(*m_connection));
    }
    before = periods::CheckAccountSet(state);
  }
  AccountSnapshot snapshot = Read(period13Stored, std::move(balance));
  const periods::AccountSetState state = GateStateOf(snapshot);
  if (rowsRead) *rowsRead = std::move(snapshot);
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
  return FindingsAdded(before, periods::CheckAccountSet(state), judged);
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
