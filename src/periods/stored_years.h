// An account set's stored periods grouped by year, as the checker and the
// repair both walk them.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "periods/account_set_state.h"

namespace ostrel::periods {

// The rows of each year by period number; rows without a period number come
// first, and rows without a year are in no year. The pointers point into
// `periods`, which must outlive the answer.
std::map<int32_t, std::vector<const StoredPeriod*>> StoredYears(const std::vector<StoredPeriod>& periods);

}  // namespace ostrel::periods
