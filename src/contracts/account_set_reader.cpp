/*
 * Gathers an account set's periods, ledger settings and balance check formula into one state,
 * without judging them. A period field that cannot be read as a whole number or a date becomes an
 * empty optional, so a damaged row still reaches the caller. The queries run one after another on
 * the caller's connection, and one that fails ends the read with its error.
 */
#include "contracts/account_set_reader.h"

#include <cmath>
#include <variant>

#include "contracts/dialect.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::contracts {

namespace {

// A whole number stored as a number, or as a text that is one; anything else
// (Null, a fraction, a word) is no number.
std::optional<int32_t> WholeNumberOf(const platform::Variant& value) {
  if (value.IsNull() || value.IsEmpty()) return std::nullopt;
  try {
    const double number = value.IsNumber() ? value.ToDouble() : platform::ToDouble(value.ToText());
    // The range test must precede the cast, because converting a double outside int32 is undefined
    // in C++. A stored 2.5 fails the floor test, while 12.0 passes and gives 12.
    if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 2147483647.0) {
      return std::nullopt;
    }
    return static_cast<int32_t>(number);
  } catch (const platform::Error&) {
    return std::nullopt;
  }
}

std::optional<platform::Date> DateOf(const platform::Variant& value) {
  if (const auto* date = std::get_if<platform::Date>(&value.Value())) return *date;
  // Numbers are refused here so that their text form is never parsed as a date.
  if (value.IsNull() || value.IsEmpty() || value.IsNumber()) return std::nullopt;
  return platform::TryTextToDate(value.ToText());
}

}  // namespace

periods::AccountSetState ReadAccountSetState(Connection& connection) {
  periods::AccountSetState state;

  auto rows = connection.Query("SELECT FYear, FPeriod, FStartDate, FEndDate FROM t_PeriodDate");
  for (; !rows->Eof(); rows->MoveNext()) {
    state.periods.push_back(periods::StoredPeriod{WholeNumberOf(rows->Field(0)), WholeNumberOf(rows->Field(1)),
                                                  DateOf(rows->Field(2)), DateOf(rows->Field(3))});
  }

  auto entries = connection.Query("SELECT FKey, FValue FROM t_SystemProfile WHERE FCategory = ?", {"GL"});
  for (; !entries->Eof(); entries->MoveNext()) {
    const platform::Variant& value = entries->Field(1);
    // A Null value leaves its slot unset, just as a missing row does.
    if (value.IsNull() || entries->Field(0).IsNull()) continue;
    const std::string key = entries->Field(0).ToText();
    // Keys match exactly, case included; any other GL key gives a null slot and is skipped.
    std::optional<std::string>* slot = key == "Closed"        ? &state.ledger.closed
                                       : key == "StartYear"   ? &state.ledger.startYear
                                       : key == "StartPeriod" ? &state.ledger.startPeriod
                                       : key == "PeriodCount" ? &state.ledger.periodCount
                                       : key == "PeriodDates" ? &state.ledger.periodDates
                                                              : nullptr;
    if (slot != nullptr) *slot = value.ToText();
  }

  const Dialect& dialect = connection.GetDialect();
  state.balance.tableExists = !connection.Query(dialect.BalanceTableExistsQuery(), {}, 1)->Eof();
  // Asked only once the table is known to exist; otherwise the formula keeps its default.
  if (state.balance.tableExists) state.balance.formula = dialect.BalanceCheckFormula(connection);
  return state;
}

}  // namespace ostrel::contracts
