#include "periods/invariants.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include "periods/layouts.h"
#include "periods/period_strings.h"
#include "periods/stored_years.h"

namespace ostrel::periods {

namespace {

using platform::Date;

constexpr int32_t kFirstYear = 100;
constexpr int32_t kLastYear = 9999;
constexpr std::size_t kMostPeriods = 13;

int64_t Day(const Date& date) {
  return date.DayNumber();
}

// The date is rebuilt from its whole day number, so a time of day in the row does not reach the
// text.
std::string Text(const std::optional<Date>& date) {
  return date ? platform::DateToText(Date::FromSerial(static_cast<double>(Day(*date)))) : std::string("no date");
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// A whole number written as the save writes one: optional sign and digits,
// blanks around allowed; nothing else (no fraction, no exponent).
std::optional<int64_t> WholeNumber(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::size_t begin = text->find_first_not_of(' ');
  std::size_t end = text->find_last_not_of(' ');
  // A text of blanks alone has to leave here, because the view below is built from begin and end.
  if (begin == std::string::npos) return std::nullopt;
  std::string_view digits(text->data() + begin, end - begin + 1);
  bool negative = false;
  if (digits.front() == '-' || digits.front() == '+') {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // A sign without digits ends here. Ten digits at most keep the sum far inside 64 bits, but still
  // allow values beyond 32 bits, so a caller that narrows the result must check the range first.
  // Leading zeros count towards the ten.
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// A missing year or period is stored as 0, which Describe leaves out of the line.
Finding About(Rule rule, const StoredPeriod& row, std::string what) {
  return Finding{rule, row.year.value_or(0), row.period.value_or(0), row.start, row.end, std::move(what)};
}

std::string Named(const StoredPeriod& row) {
  return "year " + std::to_string(row.year.value_or(0)) + " period " + std::to_string(row.period.value_or(0)) + " (" +
         Text(row.start) + " to " + Text(row.end) + ")";
}

}  // namespace

std::vector<Finding> CheckYearPeriods(const std::vector<StoredPeriod>& periods) {
  std::vector<Finding> findings;
  for (const StoredPeriod& row : periods) {
    if (!row.year) findings.push_back(About(Rule::YearPeriods, row, "the row has no year"));
  }
  for (const auto& [year, rows] : StoredYears(periods)) {
    auto aboutYear = [&findings, year = year](std::string what) {
      findings.push_back(Finding{Rule::YearPeriods, year, 0, std::nullopt, std::nullopt, std::move(what)});
    };
    if (year < kFirstYear || year > kLastYear) {
      aboutYear("the year lies outside " + std::to_string(kFirstYear) + ".." + std::to_string(kLastYear));
    }
    if (rows.size() > kMostPeriods) {
      aboutYear("the year has " + std::to_string(rows.size()) + " periods, more than " + std::to_string(kMostPeriods));
    }
    bool numberedSoFar = true;
    int32_t expected = 1;
    const StoredPeriod* previous = nullptr;
    for (const StoredPeriod* row : rows) {
      if (!row->period) {
        findings.push_back(About(Rule::YearPeriods, *row, "the row has no period number"));
        continue;
      }
      if (numberedSoFar && *row->period != expected) {
        numberedSoFar = false;
        findings.push_back(About(Rule::YearPeriods, *row,
                                 "the periods are not numbered 1.." + std::to_string(rows.size()) + ": period " +
                                     std::to_string(expected) + " was expected here"));
      }
      ++expected;
      if (!row->start) findings.push_back(About(Rule::YearPeriods, *row, "the start is no date"));
      if (!row->end) findings.push_back(About(Rule::YearPeriods, *row, "the end is no date"));
      if (row->start && row->end && Day(*row->end) < Day(*row->start)) {
        findings.push_back(About(Rule::YearPeriods, *row, "the period ends before it starts"));
      }
      if (previous != nullptr && previous->start && row->start && Day(*row->start) <= Day(*previous->start)) {
        findings.push_back(About(Rule::YearPeriods, *row, "the period does not start after " + Named(*previous)));
      }
      if (previous != nullptr && previous->end && row->start && Day(*previous->end) + 1 != Day(*row->start)) {
        findings.push_back(
            About(Rule::YearPeriods, *previous, "the period does not end the day before " + Named(*row) + " starts"));
      }
      previous = row;
    }
    // Together the periods span at most one year: the last starts before the
    // first start's anniversary (29 February's is 1 March), as a save
    // validates the dates it writes.
    const StoredPeriod* first = rows.front();
    const StoredPeriod* last = rows.back();
    if (rows.size() > 1 && first->start && last->start) {
      const Date anniversary = platform::Anniversary(*first->start);
      if (Day(anniversary) <= Day(*last->start)) {
        findings.push_back(About(
            Rule::YearPeriods, *last,
            "the period starts on or after " + Text(anniversary) + ", a year after " + Named(*first) + " starts"));
      }
    }
  }
  return findings;
}

std::vector<Finding> CheckAcrossYears(const std::vector<StoredPeriod>& periods) {
  // Each period of a year is compared with the periods of every later year
  // and named once per year it overlaps, with that year's first period it
  // overlaps. The periods are sorted by their first day, so that a period
  // meets only those that start within it: n log n for any calendar whose
  // years do not overlap much, instead of every pair.
  struct Span {
    const StoredPeriod* row;
    std::size_t rank;  // place in year and period order
    int64_t first;
    int64_t last;  // a period without an end is taken as its start day alone
  };
  std::vector<Span> spans;
  std::size_t rank = 0;
  for (const auto& [year, rows] : StoredYears(periods)) {
    for (const StoredPeriod* row : rows) {
      ++rank;
      if (!row->start) continue;
      const int64_t first = Day(*row->start);
      spans.push_back(Span{row, rank, first, row->end ? std::max(first, Day(*row->end)) : first});
    }
  }
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.first != b.first ? a.first < b.first : a.rank < b.rank; });
  // (the earlier year's period, the later year) -> the later year's period
  // with the least rank
  std::map<std::pair<std::size_t, int32_t>, const Span*> overlaps;
  auto note = [&overlaps](const Span& mine, const Span& theirs) {
    auto [slot, added] = overlaps.try_emplace({mine.rank, *theirs.row->year}, &theirs);
    if (!added && theirs.rank < slot->second->rank) slot->second = &theirs;
  };
  for (std::size_t i = 0; i < spans.size(); ++i) {
    for (std::size_t j = i + 1; j < spans.size() && spans[j].first <= spans[i].last; ++j) {
      const int32_t a = *spans[i].row->year;
      const int32_t b = *spans[j].row->year;
      if (a < b) note(spans[i], spans[j]);
      if (b < a) note(spans[j], spans[i]);
    }
  }
  std::map<std::size_t, const Span*> byRank;
  for (const Span& span : spans) byRank[span.rank] = &span;
  std::vector<Finding> findings;
  for (const auto& [key, theirs] : overlaps) {
    const StoredPeriod& mine = *byRank.at(key.first)->row;
    findings.push_back(About(Rule::AcrossYears, mine, "the period overlaps " + Named(*theirs->row)));
  }
  return findings;
}

std::vector<Finding> CheckLedgerEntries(const std::vector<StoredPeriod>& periods, const LedgerEntries& ledger) {
  std::vector<Finding> findings;
  auto add = [&](int32_t year, std::string what) {
    findings.push_back(Finding{Rule::LedgerEntries, year, 0, std::nullopt, std::nullopt, std::move(what)});
  };
  const std::optional<int64_t> startYear = WholeNumber(ledger.startYear);
  if (!startYear || *startYear < std::numeric_limits<int32_t>::min() ||
      *startYear > std::numeric_limits<int32_t>::max()) {
    add(0, ledger.startYear ? "StartYear " + Quoted(*ledger.startYear) + " is no year" : "the ledger has no StartYear");
    return findings;
  }
  const auto year = static_cast<int32_t>(*startYear);

  const auto years = StoredYears(periods);
  const auto found = years.find(year);
  const std::vector<const StoredPeriod*> none;
  const std::vector<const StoredPeriod*>& rows = found != years.end() ? found->second : none;
  const auto stored = static_cast<int64_t>(rows.size());
  if (rows.empty()) add(year, "no periods are stored for the start year");

  const std::optional<int64_t> periodCount = WholeNumber(ledger.periodCount);
  if (!ledger.periodCount) {
    add(year, "the ledger has no PeriodCount");
  } else if (!periodCount) {
    add(year, "PeriodCount " + Quoted(*ledger.periodCount) + " is no number");
  } else if (*periodCount != stored) {
    add(year, "PeriodCount is " + std::to_string(*periodCount) + " but " + std::to_string(stored) +
                  " periods are stored for the start year");
  }

  std::vector<Date> starts;
  for (const StoredPeriod* row : rows) {
    if (row->start) starts.push_back(*row->start);
  }
  if (!rows.empty() && starts.size() == rows.size()) {
    const std::string expected = MonthDayList(starts);
    if (!ledger.periodDates) {
      add(year, "the ledger has no PeriodDates");
    } else if (*ledger.periodDates != expected) {
      add(year,
          "PeriodDates is " + Quoted(*ledger.periodDates) + " but the start year's periods give " + Quoted(expected));
    }
  }

  std::vector<Date> daysOnly;
  for (const Date& start : starts) daysOnly.push_back(Date::FromSerial(static_cast<double>(Day(start))));
  // A start that is no date is rule 1's finding, not this one's.
  if (WholeNumber(ledger.periodByMonth) == 1 && !rows.empty() && starts.size() == rows.size() &&
      !FollowsCalendarMonths(daysOnly, year)) {
    add(year, "PeriodByMonth is 1 but the start year's periods are not the calendar months");
  }

  const std::optional<int64_t> startPeriod = WholeNumber(ledger.startPeriod);
  const int64_t limit = periodCount.value_or(stored);
  if (!ledger.startPeriod) {
    add(year, "the ledger has no StartPeriod");
  } else if (!startPeriod) {
    add(year, "StartPeriod " + Quoted(*ledger.startPeriod) + " is no number");
  } else if (*startPeriod < 1 || *startPeriod > limit) {
    add(year, "StartPeriod " + std::to_string(*startPeriod) + " lies outside 1.." + std::to_string(limit));
  }
  return findings;
}

std::optional<int32_t> CheckMultiplier(const std::string& formula) {
  // The product and the period, in either order, the factors in either order.
  auto multiplierOf = [](std::string_view product) -> std::optional<int32_t> {
    std::string_view number;
    if (product.starts_with("fyear*")) {
      number = product.substr(6);
    } else if (product.ends_with("*fyear")) {
      number = product.substr(0, product.size() - 6);
    } else {
      return std::nullopt;
    }
    const std::optional<int64_t> value = WholeNumber(std::string(number));
    // WholeNumber accepts a sign, but a multiplier may not have one. The upper bound also keeps
    // the cast to 32 bits within range.
    if (!value || number.empty() || number.front() == '-' || number.front() == '+' || *value > 100000) {
      return std::nullopt;
    }
    return static_cast<int32_t>(*value);
  };
  const std::string_view text = formula;
  // The suffix has 8 characters: "fyear*12+fperiod" leaves "fyear*12", and dropping the 6 of
  // "fyear*" leaves "12".
  if (text.ends_with("+fperiod")) return multiplierOf(text.substr(0, text.size() - 8));
  if (text.starts_with("fperiod+")) return multiplierOf(text.substr(8));
  return std::nullopt;
}

int32_t ExpectedMultiplier(const AccountSetState& state) {
  const bool period13 = state.period13Stored.value_or(std::any_of(
      state.periods.begin(), state.periods.end(), [](const StoredPeriod& row) { return row.period == 13; }));
  return period13 ? 13 : 12;
}

std::vector<Finding> CheckBalanceColumn(const AccountSetState& state) {
  std::vector<Finding> findings;
  const BalanceCheckColumn& balance = state.balance;
  if (!balance.tableExists) return findings;
  auto add = [&](std::string what) {
    findings.push_back(Finding{Rule::BalanceCheck, 0, 0, std::nullopt, std::nullopt, std::move(what)});
  };
  if (!balance.indexExists) add("ICBal has no index idx_icbal_FCheck");
  if (balance.formula.empty()) {
    add("ICBal has no computed column FCheck");
    return findings;
  }
  const std::optional<int32_t> multiplier = CheckMultiplier(balance.formula);
  if (!multiplier) {
    add("FCheck is " + Quoted(balance.formula) + ", not FYear*m+FPeriod");
    return findings;
  }
  const int32_t expected = ExpectedMultiplier(state);
  if (*multiplier != expected) {
    add("FCheck is FYear*" + std::to_string(*multiplier) + "+FPeriod but " +
        (expected == 13 ? "a period 13 is stored: FYear*13+FPeriod" : "no period 13 is stored: FYear*12+FPeriod") +
        " is expected");
  }
  // FCheck orders the calendar: no two stored periods may share a value.
  if (*multiplier > 0) {
    std::vector<std::pair<int64_t, const StoredPeriod*>> values;
    for (const StoredPeriod& row : state.periods) {
      if (row.year && row.period) values.emplace_back(int64_t{*row.year} * *multiplier + *row.period, &row);
    }
    std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second->year < b.second->year;
    });
    for (std::size_t i = 1; i < values.size(); ++i) {
      const StoredPeriod& earlier = *values[i - 1].second;
      const StoredPeriod& later = *values[i].second;
      if (values[i].first != values[i - 1].first || earlier.year == later.year) continue;
      findings.push_back(
          About(Rule::BalanceCheck, earlier,
                "FCheck gives the period the same value " + std::to_string(values[i].first) + " as " + Named(later)));
    }
  }
  return findings;
}

std::vector<Finding> CheckAccountSet(const AccountSetState& state) {
  std::vector<Finding> findings = CheckYearPeriods(state.periods);
  auto append = [&findings](std::vector<Finding> more) {
    findings.insert(findings.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  };
  append(CheckAcrossYears(state.periods));
  if (!state.ledger.IsClosed()) append(CheckLedgerEntries(state.periods, state.ledger));
  append(CheckBalanceColumn(state));
  return findings;
}

std::string Describe(const Finding& finding) {
  std::string line = "rule " + std::to_string(static_cast<int>(finding.rule));
  if (finding.year != 0) line += ", year " + std::to_string(finding.year);
  if (finding.period != 0) line += " period " + std::to_string(finding.period);
  // One known date is enough to print the pair; the other then reads "no date".
  if (finding.start || finding.end) line += " (" + Text(finding.start) + " to " + Text(finding.end) + ")";
  return line + ": " + finding.what;
}

std::string Describe(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& finding : findings) text += Describe(finding) + "\n";
  return text;
}

}  // namespace ostrel::periods
