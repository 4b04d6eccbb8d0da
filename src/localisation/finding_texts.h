// A finding of the invariants checker told in the person's language: where it
// is (year, period and dates), what is wrong and what to do. The checker
// words its findings in English for logs and tests; the texts here are
// matched to them one by one, and a wording this table does not know is shown
// as the checker wrote it. `ostrel check` and the save's gate tell them alike.
#pragma once

#include <optional>
#include <string>

#include "localisation/texts.h"
#include "periods/invariants.h"

namespace ostrel::localisation {

struct FindingText {
  std::string where;  // "2009年 第12期（2009-12-01 至 2010-01-14）", or the whole account set
  std::string what;
  std::string todo;
  bool known = true;  // false: `what` is the checker's own English
};

FindingText TellFinding(const periods::Finding& finding, const Texts& texts);

// "2009-01-31", or the text for a date that is missing.
std::string DateText(const std::optional<platform::Date>& date, const Texts& texts);

}  // namespace ostrel::localisation
