// What both dialects share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contracts/database.h"

namespace ostrel::storage {

// The replacement of t_PeriodDate in the SQL both engines share.
std::vector<contracts::Statement> PortableReplacePeriods(int32_t startYear);

// A formula reduced to lower-case letters, digits and the operators * and +:
// "((fyear * 12) + fperiod)" and "([FYear]*(12)+[FPeriod])" both give
// "fyear*12+fperiod".
std::string ReduceFormula(std::string_view formula);

}  // namespace ostrel::storage
