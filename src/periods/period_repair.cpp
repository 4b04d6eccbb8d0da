#include "periods/period_repair.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <tuple>

#include "periods/stored_years.h"

namespace ostrel::periods {

namespace {

using platform::Date;

constexpr std::size_t kMostPeriods = 13;

int64_t Day(const Date& date) {
  return date.DayNumber();
}

Date Midnight(int64_t day) {
  return Date::FromSerial(static_cast<double>(day));
}

using Rows = std::vector<const StoredPeriod*>;

// Whether the rows are periods 1..n, each once, n at most 13: only then is
// the period before and after each one known.
bool Numbered(const Rows& rows) {
  if (rows.size() > kMostPeriods) return false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i]->period != static_cast<int32_t>(i + 1)) return false;
  }
  return true;
}

// A finding's identity, its dates aside.
std::string Shape(const Finding& finding) {
  static const std::regex dates(R"re(\d{4}-\d{2}-\d{2}( \d{1,2}:\d{2}:\d{2})?|no date)re");
  return std::to_string(static_cast<int>(finding.rule)) + "|" + std::to_string(finding.year) + "|" +
         std::to_string(finding.period) + "|" + std::regex_replace(finding.what, dates, "#");
}

std::vector<Finding> DateFindings(const std::vector<StoredPeriod>& periods) {
  std::vector<Finding> findings = CheckYearPeriods(periods);
  std::vector<Finding> across = CheckAcrossYears(periods);
  findings.insert(findings.end(), std::make_move_iterator(across.begin()), std::make_move_iterator(across.end()));
  return findings;
}

std::vector<Finding> Added(const std::vector<Finding>& before, const std::vector<Finding>& after) {
  std::map<std::string, int> seen;
  for (const Finding& finding : before) ++seen[Shape(finding)];
  std::vector<Finding> added;
  for (const Finding& finding : after) {
    int& count = seen[Shape(finding)];
    if (count > 0) {
      --count;
    } else {
      added.push_back(finding);
    }
  }
  return added;
}

// The years a finding concerns: its own, and every year its text names.
std::set<int32_t> YearsNamed(const Finding& finding) {
  static const std::regex named(R"re(year (-?\d+) period)re");
  std::set<int32_t> years{finding.year};
  for (std::sregex_iterator it(finding.what.begin(), finding.what.end(), named), end; it != end; ++it) {
    years.insert(std::stoi((*it)[1].str()));
  }
  return years;
}

RepairRefused RefusedRow(const StoredPeriod& row, RepairRefusal why, std::optional<RepairedField> field = {}) {
  RepairRefused refused;
  refused.year = row.year;
  refused.period = row.period;
  refused.field = field;
  refused.start = row.start;
  refused.end = row.end;
  refused.why = why;
  return refused;
}

// One candidate: a change, or why there is none.
struct Determined {
  std::optional<RepairChange> change;
  std::optional<RepairRefused> refused;
};

class Planner {
 public:
  explicit Planner(const std::vector<StoredPeriod>& periods) : m_periods(periods), m_years(StoredYears(m_periods)) {}

  // One round: the dates the rows as they stand determine, each checked, and
  // what is refused.
  RepairPlan Plan() {
    for (const StoredPeriod& row : m_periods) {
      if (!row.year) m_plan.refused.push_back(RefusedRow(row, RepairRefusal::NoYear));
    }
    for (const auto& [year, rows] : m_years) PlanYear(year, rows);
    KeepWhatBreaksNothing();
    return std::move(m_plan);
  }

 private:
  void PlanYear(int32_t year, const Rows& rows) {
    if (!platform::YearHoldsDates(year)) {
      RepairRefused refused;
      refused.year = year;
      refused.why = RepairRefusal::YearOutOfRange;
      m_plan.refused.push_back(refused);
      return;
    }
    for (const StoredPeriod* row : rows) {
      if (!row->period) m_plan.refused.push_back(RefusedRow(*row, RepairRefusal::NoPeriod));
    }
    const bool numbered = Numbered(rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const StoredPeriod& row = *rows[i];
      if (!row.period) continue;
      for (RepairedField field : {RepairedField::Start, RepairedField::End}) {
        if ((field == RepairedField::Start ? row.start : row.end).has_value()) continue;
        if (!numbered) {
          m_plan.refused.push_back(RefusedRow(row, RepairRefusal::NotNumbered, field));
          continue;
        }
        Determined determined = field == RepairedField::Start ? StartOf(year, rows, i) : EndOf(year, rows, i);
        if (determined.change) m_candidates.push_back(*determined.change);
        if (determined.refused) m_plan.refused.push_back(*determined.refused);
      }
    }
  }

  // The first and last row of an adjacent year, when its periods are
  // numbered so that first and last are known.
  const StoredPeriod* LastOfYear(int32_t year) const {
    auto found = m_years.find(year);
    if (found == m_years.end() || found->second.empty() || !Numbered(found->second)) return nullptr;
    return found->second.back();
  }
  const StoredPeriod* FirstOfYear(int32_t year) const {
    auto found = m_years.find(year);
    if (found == m_years.end() || !Numbered(found->second) || found->second.empty()) return nullptr;
    return found->second.front();
  }

  static RepairChange Change(const StoredPeriod& row, RepairedField field, int64_t day, const Date& witness,
                             RepairWitness by) {
    return RepairChange{*row.year, *row.period, field, Midnight(day), witness, by};
  }

  Determined StartOf(int32_t year, const Rows& rows, std::size_t i) const {
    const StoredPeriod& row = *rows[i];
    if (i > 0) {
      const StoredPeriod& before = *rows[i - 1];
      if (!before.end) return {std::nullopt, RefusedRow(row, RepairRefusal::NeighbourMissing, RepairedField::Start)};
      return {Change(row, RepairedField::Start, Day(*before.end) + 1, *before.end, RepairWitness::PreviousEnd), {}};
    }
    // The year's first start: the year before, and the day whose anniversary
    // follows the year's last end.
    std::optional<int64_t> fromYearBefore;
    std::optional<Date> yearBeforeEnd;
    if (const StoredPeriod* last = LastOfYear(year - 1); last != nullptr && last->end) {
      fromYearBefore = Day(*last->end) + 1;
      yearBeforeEnd = *last->end;
    }
    const StoredPeriod& lastRow = *rows.back();
    std::vector<int64_t> fromLayout;
    if (lastRow.end) {
      const int64_t close = Day(*lastRow.end) + 1;  // the anniversary sought
      const Date closeDay = Midnight(close);
      const int64_t guess = Day(Date::FromYmd(closeDay.Year() - 1, closeDay.Month(), closeDay.Day()));
      for (int64_t day : {guess - 1, guess, guess + 1}) {
        if (Day(platform::Anniversary(Midnight(day))) == close) fromLayout.push_back(day);
      }
    }
    if (fromYearBefore) {
      if (!lastRow.end) {
        return {Change(row, RepairedField::Start, *fromYearBefore, *yearBeforeEnd, RepairWitness::YearBefore), {}};
      }
      if (std::find(fromLayout.begin(), fromLayout.end(), *fromYearBefore) != fromLayout.end()) {
        return {Change(row, RepairedField::Start, *fromYearBefore, *yearBeforeEnd, RepairWitness::YearBeforeAndLayout),
                {}};
      }
      RepairRefused refused = RefusedRow(row, RepairRefusal::WitnessesDiffer, RepairedField::Start);
      refused.first = Midnight(*fromYearBefore);
      if (!fromLayout.empty()) refused.second = Midnight(fromLayout.back());
      return {std::nullopt, refused};
    }
    if (fromLayout.size() == 1) {
      return {Change(row, RepairedField::Start, fromLayout.front(), *lastRow.end, RepairWitness::YearLayout), {}};
    }
    return {std::nullopt, RefusedRow(row, fromLayout.empty() ? RepairRefusal::NoWitness : RepairRefusal::Ambiguous,
                                     RepairedField::Start)};
  }

  Determined EndOf(int32_t year, const Rows& rows, std::size_t i) const {
    const StoredPeriod& row = *rows[i];
    if (i + 1 < rows.size()) {
      const StoredPeriod& after = *rows[i + 1];
      if (!after.start) return {std::nullopt, RefusedRow(row, RepairRefusal::NeighbourMissing, RepairedField::End)};
      return {Change(row, RepairedField::End, Day(*after.start) - 1, *after.start, RepairWitness::NextStart), {}};
    }
    // The year's last end: the year after, and the first start's anniversary.
    std::optional<int64_t> fromYearAfter;
    std::optional<Date> yearAfterStart;
    if (const StoredPeriod* first = FirstOfYear(year + 1); first != nullptr && first->start) {
      fromYearAfter = Day(*first->start) - 1;
      yearAfterStart = *first->start;
    }
    const StoredPeriod& firstRow = *rows.front();
    std::optional<int64_t> fromLayout;
    if (firstRow.start) fromLayout = Day(platform::Anniversary(*firstRow.start)) - 1;
    if (fromYearAfter) {
      if (!fromLayout) {
        return {Change(row, RepairedField::End, *fromYearAfter, *yearAfterStart, RepairWitness::YearAfter), {}};
      }
      if (*fromLayout == *fromYearAfter) {
        return {Change(row, RepairedField::End, *fromYearAfter, *yearAfterStart, RepairWitness::YearAfterAndLayout),
                {}};
      }
      RepairRefused refused = RefusedRow(row, RepairRefusal::WitnessesDiffer, RepairedField::End);
      refused.first = Midnight(*fromYearAfter);
      refused.second = Midnight(*fromLayout);
      return {std::nullopt, refused};
    }
    if (fromLayout) {
      return {Change(row, RepairedField::End, *fromLayout, *firstRow.start, RepairWitness::YearLayout), {}};
    }
    return {std::nullopt, RefusedRow(row, RepairRefusal::NoWitness, RepairedField::End)};
  }

  const StoredPeriod& RowOf(const RepairChange& change) const {
    for (const StoredPeriod* row : m_years.at(change.year)) {
      if (row->period == change.period) return *row;
    }
    return *m_years.at(change.year).front();  // never reached: every change names a stored row
  }

  void Refuse(const RepairChange& change, std::optional<Finding> conflict) {
    RepairRefused refused = RefusedRow(RowOf(change), RepairRefusal::BreaksRule, change.field);
    refused.first = change.date;
    refused.conflict = std::move(conflict);
    m_plan.refused.push_back(std::move(refused));
  }

  // A date determined is kept when rules 1 and 2 find nothing new with it:
  // first each alone among its year and the stored years beside it, then
  // all kept together over every row, until nothing new is found.
  void KeepWhatBreaksNothing() {
    std::vector<RepairChange> kept;
    for (const RepairChange& change : m_candidates) {
      if (!platform::YearHoldsDates(change.date.Year())) {
        Refuse(change, std::nullopt);
        continue;
      }
      const std::vector<StoredPeriod> around = RowsAround(change.year);
      const std::vector<Finding> added = Added(DateFindings(around), DateFindings(ApplyRepair(around, {change})));
      if (added.empty()) {
        kept.push_back(change);
      } else {
        Refuse(change, added.front());
      }
    }
    const std::vector<Finding> before = DateFindings(m_periods);
    for (;;) {
      const std::vector<Finding> added = Added(before, DateFindings(ApplyRepair(m_periods, kept)));
      if (added.empty()) break;
      std::set<int32_t> years;
      for (const Finding& finding : added) years.merge(YearsNamed(finding));
      std::vector<RepairChange> still;
      for (const RepairChange& change : kept) {
        if (years.count(change.year) != 0) {
          Refuse(change, added.front());
        } else {
          still.push_back(change);
        }
      }
      if (still.size() == kept.size()) {  // a finding of no year repaired: keep nothing
        for (const RepairChange& change : kept) Refuse(change, added.front());
        still.clear();
      }
      kept = std::move(still);
    }
    m_plan.changes = std::move(kept);
  }

  // The rows of `year` and of the nearest stored year below and above it.
  std::vector<StoredPeriod> RowsAround(int32_t year) const {
    auto at = m_years.find(year);
    std::vector<StoredPeriod> rows;
    auto add = [&rows](const Rows& of) {
      for (const StoredPeriod* row : of) rows.push_back(*row);
    };
    if (at != m_years.begin()) add(std::prev(at)->second);
    add(at->second);
    if (std::next(at) != m_years.end()) add(std::next(at)->second);
    return rows;
  }

  const std::vector<StoredPeriod>& m_periods;
  std::map<int32_t, Rows> m_years;
  std::vector<RepairChange> m_candidates;
  RepairPlan m_plan;
};

}  // namespace

RepairPlan PlanRepair(const std::vector<StoredPeriod>& periods) {
  // Round after round, the dates repaired so far being witnesses as stored
  // ones are, until a round determines nothing more: what is refused then is
  // what no chain of neighbours reaches.
  std::vector<StoredPeriod> rows = periods;
  RepairPlan plan;
  for (;;) {
    RepairPlan round = Planner(rows).Plan();
    if (round.changes.empty()) {
      plan.refused = std::move(round.refused);
      break;
    }
    rows = ApplyRepair(std::move(rows), round.changes);
    plan.changes.insert(plan.changes.end(), round.changes.begin(), round.changes.end());
  }
  auto fieldRank = [](const std::optional<RepairedField>& field) {
    return field ? (*field == RepairedField::Start ? 1 : 2) : 0;
  };
  constexpr int32_t none = std::numeric_limits<int32_t>::min();
  std::stable_sort(plan.refused.begin(), plan.refused.end(), [&](const RepairRefused& a, const RepairRefused& b) {
    return std::tuple(a.year.value_or(none), a.period.value_or(none), fieldRank(a.field)) <
           std::tuple(b.year.value_or(none), b.period.value_or(none), fieldRank(b.field));
  });
  std::sort(plan.changes.begin(), plan.changes.end(), [&](const RepairChange& a, const RepairChange& b) {
    return std::tuple(a.year, a.period, fieldRank(a.field)) < std::tuple(b.year, b.period, fieldRank(b.field));
  });
  return plan;
}

bool KeepsYearFromLoading(const Finding& finding) {
  return finding.rule == Rule::YearPeriods &&
         (finding.what == "the start is no date" || finding.what == "the end is no date" ||
          finding.what == "the row has no year" || finding.what == "the row has no period number" ||
          finding.what.starts_with("the year lies outside "));
}

std::vector<StoredPeriod> ApplyRepair(std::vector<StoredPeriod> periods, const std::vector<RepairChange>& changes) {
  if (changes.empty()) return periods;
  std::map<std::tuple<int32_t, int32_t, bool>, Date> dates;  // (year, period, start?) -> the date
  for (const RepairChange& change : changes) {
    dates[{change.year, change.period, change.field == RepairedField::Start}] = change.date;
  }
  for (StoredPeriod& row : periods) {
    if (!row.year || !row.period) continue;
    if (auto start = dates.find({*row.year, *row.period, true}); start != dates.end()) row.start = start->second;
    if (auto end = dates.find({*row.year, *row.period, false}); end != dates.end()) row.end = end->second;
  }
  return periods;
}

std::vector<Finding> DateFindingsAdded(const std::vector<StoredPeriod>& before,
                                       const std::vector<StoredPeriod>& after) {
  return Added(DateFindings(before), DateFindings(after));
}

}  // namespace ostrel::periods
