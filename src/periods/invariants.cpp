/*
 * Checks an account set's calendar and ledger settings and collects each breach as a Finding,
 * correcting nothing. CheckAccountSet runs the separate checks in rule order and joins their
 * lists; Describe turns the result into report lines. The calendar checks and the ledger check
 * share ByYear, which groups the rows by year and sorts them by period, while texts from the
 * profile are read through WholeNumber. The checks keep no state between calls, so each can also
 * be called alone. A value that is missing becomes a finding or is skipped, and later comparisons
 * that need it are left out.
 */
#include "periods/invariants.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include "periods/period_strings.h"

namespace ostrel::periods {

namespace {

using platform::Date;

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

// The rows of each year, by period number; rows without a period number come
// first.
std::map<int32_t, std::vector<const StoredPeriod*>> ByYear(const std::vector<StoredPeriod>& periods) {
  // The map points into the caller's vector, so that vector must outlive the map and stay
  // unchanged meanwhile. Rows without a year are left out here; CheckYearPeriods reports them
  // separately.
  std::map<int32_t, std::vector<const StoredPeriod*>> years;
  for (const StoredPeriod& row : periods) {
    if (row.year) years[*row.year].push_back(&row);
  }
  for (auto& [year, rows] : years) {
    // The stable sort keeps rows with the same period number in their stored order, so the
    // findings for duplicates come out in a predictable order.
    std::stable_sort(rows.begin(), rows.end(), [](const StoredPeriod* a, const StoredPeriod* b) {
      return a->period.value_or(std::numeric_limits<int32_t>::min()) <
             b->period.value_or(std::numeric_limits<int32_t>::min());
    });
  }
  return years;
}

}  // namespace

std::vector<Finding> CheckYearPeriods(const std::vector<StoredPeriod>& periods) {
  std::vector<Finding> findings;
  for (const StoredPeriod& row : periods) {
    if (!row.year) findings.push_back(About(Rule::YearPeriods, row, "the row has no year"));
  }
  for (const auto& [year, rows] : ByYear(periods)) {
    // Only the first break in a year's numbering is reported. With periods 1, 2, 4, 5 the row
    // numbered 4 is reported because 3 was expected; 5 then meets an expected 4 but adds nothing,
    // as it follows from the same gap.
    bool numberedSoFar = true;
    int32_t expected = 1;
    const StoredPeriod* previous = nullptr;
    for (const StoredPeriod* row : rows) {
      if (!row->period) {
        findings.push_back(About(Rule::YearPeriods, *row, "the row has no period number"));
        // A row without a number moves neither the expected number nor the previous row, so its
        // neighbours are compared as if it were not there. It still counts in the rows.size() that
        // the numbering message names.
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
      // This catches gaps and overlaps alike: an end on 31 January demands a start on 1 February,
      // and both 31 January and 2 February are reported. The finding goes to the earlier row,
      // whose end is in question, unlike the start check above.
      if (previous != nullptr && previous->end && row->start && Day(*previous->end) + 1 != Day(*row->start)) {
        findings.push_back(
            About(Rule::YearPeriods, *previous, "the period does not end the day before " + Named(*row) + " starts"));
      }
      // The row becomes the previous one even when its dates are missing. The next row's
      // comparisons are then skipped instead of being made against a row further back.
      previous = row;
    }
  }
  return findings;
}

std::vector<Finding> CheckAcrossYears(const std::vector<StoredPeriod>& periods) {
  std::vector<Finding> findings;
  const auto years = ByYear(periods);
  // A period without an end is taken as its start day alone.
  auto span = [](const StoredPeriod& row) {
    // The start is read without a test, so callers must first skip rows that have none.
    const int64_t first = Day(*row.start);
    return std::pair<int64_t, int64_t>(first, row.end ? Day(*row.end) : first);
  };
  for (auto a = years.begin(); a != years.end(); ++a) {
    for (const StoredPeriod* mine : a->second) {
      if (!mine->start) continue;
      // A pair, not a structured binding: not every compiler lets a lambda
      // capture one.
      const std::pair<int64_t, int64_t> mySpan = span(*mine);
      // Starting behind `a` compares each pair of years once, and the finding is attached to the
      // period of the lower year.
      for (auto b = std::next(a); b != years.end(); ++b) {
        // The search stops at the first overlapping period, so a period gets at most one finding
        // for each later year.
        const auto other = std::find_if(b->second.begin(), b->second.end(), [&](const StoredPeriod* theirs) {
          if (!theirs->start) return false;
          const auto [theirFirst, theirLast] = span(*theirs);
          // Both ends belong to the span. Days 100 to 130 overlap 130 to 160, since 100 <= 160 and
          // 130 <= 130; against 131 to 160 the second test fails and the periods merely adjoin.
          return mySpan.first <= theirLast && theirFirst <= mySpan.second;
        });
        if (other != b->second.end()) {
          findings.push_back(About(Rule::AcrossYears, *mine, "the period overlaps " + Named(**other)));
        }
      }
    }
  }
  return findings;
}

std::vector<Finding> CheckLedgerEntries(const std::vector<StoredPeriod>& periods, const LedgerEntries& ledger) {
  std::vector<Finding> findings;
  auto add = [&](int32_t year, std::string what) {
    findings.push_back(Finding{Rule::LedgerEntries, year, 0, std::nullopt, std::nullopt, std::move(what)});
  };
  const std::optional<int64_t> startYear = WholeNumber(ledger.startYear);
  // WholeNumber can return up to ten digits, so the range is tested before the cast below. Without
  // a usable start year there are no rows to compare the other entries with, and the check ends
  // with this one finding.
  if (!startYear || *startYear < std::numeric_limits<int32_t>::min() ||
      *startYear > std::numeric_limits<int32_t>::max()) {
    add(0, ledger.startYear ? "StartYear " + Quoted(*ledger.startYear) + " is no year" : "the ledger has no StartYear");
    return findings;
  }
  const auto year = static_cast<int32_t>(*startYear);

  const auto years = ByYear(periods);
  const auto found = years.find(year);
  const std::vector<const StoredPeriod*> none;
  // Both branches name existing vectors, so the reference binds without a copy; `none` must stay a
  // named local that lives as long as `rows`.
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
  // The list is compared only when each row has a start. One missing start would shorten the
  // expected text and report PeriodDates for a fault that lies in the row.
  if (!rows.empty() && starts.size() == rows.size()) {
    const std::string expected = MonthDayList(starts);
    if (!ledger.periodDates) {
      add(year, "the ledger has no PeriodDates");
    } else if (*ledger.periodDates != expected) {
      add(year,
          "PeriodDates is " + Quoted(*ledger.periodDates) + " but the start year's periods give " + Quoted(expected));
    }
  }

  const std::optional<int64_t> startPeriod = WholeNumber(ledger.startPeriod);
  // The ledger's own PeriodCount sets the limit when it is a number, even if it differs from the
  // stored rows; otherwise the stored count does. With PeriodCount "12", a StartPeriod of "13" is
  // reported as outside 1..12.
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

std::vector<Finding> CheckBalanceColumn(const LedgerEntries& ledger, const BalanceCheckColumn& balance) {
  std::vector<Finding> findings;
  // This comes before PeriodCount is looked at, so without the table even a PeriodCount of 14
  // gives no finding here.
  if (!balance.tableExists) return findings;
  auto add = [&](std::string what) {
    findings.push_back(Finding{Rule::BalanceCheck, 0, 0, std::nullopt, std::nullopt, std::move(what)});
  };
  const std::optional<int64_t> periodCount = WholeNumber(ledger.periodCount);
  if (!periodCount) {
    add(ledger.periodCount ? "FCheck's multiplier cannot match PeriodCount " + Quoted(*ledger.periodCount)
                           : "FCheck's multiplier cannot match a PeriodCount the ledger does not have");
  } else if (*periodCount != 12 && *periodCount != 13) {
    add("PeriodCount " + std::to_string(*periodCount) + " is neither 12 nor 13");
  }
  if (balance.formula.empty()) {
    add("ICBal has no computed column FCheck");
    return findings;
  }
  const std::optional<int32_t> multiplier = CheckMultiplier(balance.formula);
  if (!multiplier) {
    // The multiplier is compared only with a readable PeriodCount; an unreadable one has already
    // been reported above. A multiplier of 12 with a PeriodCount of 13 gives one finding, while 14
    // in both places gives only the "neither 12 nor 13" one.
    add("FCheck is " + Quoted(balance.formula) + ", not FYear*m+FPeriod");
  } else if (periodCount && *multiplier != *periodCount) {
    add("FCheck is FYear*" + std::to_string(*multiplier) + "+FPeriod but PeriodCount is " +
        std::to_string(*periodCount));
  }
  return findings;
}

std::vector<Finding> CheckAccountSet(const AccountSetState& state) {
  std::vector<Finding> findings = CheckYearPeriods(state.periods);
  auto append = [&findings](std::vector<Finding> more) {
    findings.insert(findings.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  };
  append(CheckAcrossYears(state.periods));
  // IsClosed is true only for the entry "1", so a missing or different entry has the ledger
  // entries checked.
  if (!state.ledger.IsClosed()) append(CheckLedgerEntries(state.periods, state.ledger));
  append(CheckBalanceColumn(state.ledger, state.balance));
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
