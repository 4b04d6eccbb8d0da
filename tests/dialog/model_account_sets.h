// The small random account sets the model-based test plays on, and the
// generator that names every random choice of a sequence by its seed.
#pragma once

#include <cstdint>
#include <string>

#include "support/account_sets.h"

namespace ostrel::testing {

// A small generator of its own, so that a seed names the same sequence with
// every standard library.
class Random {
 public:
  explicit Random(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 7;
    m_state ^= m_state << 17;
    return static_cast<uint32_t>(m_state >> 16);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint64_t m_state;
};

struct ModelAccountSet {
  std::string description;  // for the sequence's log
  bool closed = false;      // the ledger's entry Closed is "1"
};

// Writes into the empty account set 1 to 4 years from 2008 to 2011 on, each
// in 12 monthly periods, 13 periods (the last one day long) or 12 periods
// whose first starts on another day than the others, so that 12- and
// 13-period years often stand side by side; sometimes a gap year, sometimes a
// closed ledger. Mostly every year starts on 1 January (12 monthly periods
// are then the calendar months); sometimes all of them start on another day
// of the year, so that a year runs into the next calendar year. The ledger
// entries describe the start year, and FCheck's multiplier is mostly 13 when
// any year has 13 periods (sometimes the start year's number of periods, as
// older saves left it).
//
// About one set in three has one bad row, of the kinds found in account sets
// that other programs or hands have written: a period whose start is Null or
// no date; a year's first start or last end, where it meets its neighbours,
// Null or no date; or two adjacent years that overlap at their boundary.
ModelAccountSet MakeModelAccountSet(TestAccountSet& set, Random& random);

}  // namespace ostrel::testing
