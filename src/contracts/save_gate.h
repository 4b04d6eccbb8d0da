// The invariants as a gate on every save. Made right after a save's scope
// holds its lock, it reads what the save can change (the years it writes and
// their stored neighbours, the ledger's entries, ICBal's check column: a
// bounded read, contracts/account_set_reader.h); just before COMMIT it reads
// the same again and answers the findings of the invariants checker that the
// account set did not have before. A save with such findings must roll back:
// what it would commit breaks a rule that held. A breach already there (a bad
// row of a year the save does not write) never blocks a save.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "contracts/account_snapshot.h"
#include "contracts/database.h"
#include "periods/account_set_state.h"
#include "periods/invariants.h"

namespace ostrel::contracts {

// Rows a gate reads besides its own, in the same statements, so that the
// journal of the same save takes them from the gate's reads instead of
// reading them again: those of every year before `below` (a commit deletes
// them) and, with `savedProfile`, the "GL" and "PA" profile rows.
struct GateSharedRows {
  std::optional<int32_t> below;
  bool savedProfile = false;
  // ICBal's check before the save is not read now: the save's rebuild of the
  // column inspects it before it changes anything and hands it to
  // NewFindings (nothing else of a save touches ICBal).
  bool balanceFromRebuild = false;
};

class SaveGate {
 public:
  // `years`: the years the save may write (its start year and the year it
  // shows); the start year the ledger names now is read as well.
  SaveGate(Connection& connection, std::vector<int32_t> years, GateSharedRows shared = {});

  // Reads the account set as the save is about to commit it: the findings it
  // did not have before, in the checker's order. Empty: the save may commit.
  // `period13Stored`: whether a period 13 is stored, when the save has just
  // read it after its last write of t_PeriodDate (the rebuild of FCheck
  // does), so that the table is not passed over again. `balance`: ICBal's
  // check as the save read it after its last change of ICBal. `rowsRead`,
  // when given, receives what this read answered (the shared rows included).
  // `balanceBefore`: ICBal's check as the rebuild found it before changing
  // it, for a gate made with `balanceFromRebuild` (without it the gate reads
  // it now, which is right only when nothing changed ICBal).
  std::vector<periods::Finding> NewFindings(
      std::optional<bool> period13Stored = std::nullopt,
      std::optional<periods::BalanceCheckColumn> balance = std::nullopt, AccountSnapshot* rowsRead = nullptr,
      std::optional<periods::BalanceCheckColumn> balanceBefore = std::nullopt) const;

  // What the gate's first read answered, the shared rows included.
  const AccountSnapshot& RowsBefore() const { return m_rowsBefore; }

 private:
  AccountSnapshot Read(std::optional<bool> period13Stored, std::optional<periods::BalanceCheckColumn> balance) const;

  Connection* m_connection;
  std::vector<int32_t> m_years;
  GateSharedRows m_shared;
  AccountSnapshot m_rowsBefore;
  std::vector<int32_t> m_read;  // the years of rows read before the save, rising
  periods::AccountSetState m_stateBefore;
  std::vector<periods::Finding> m_before;  // empty while ICBal's check before is not known
};

// The years a finding of rules 1 and 2 is about (the period's year, and the
// year it overlaps); none for the other rules, whose findings concern the
// whole account set.
std::vector<int32_t> YearsOfFinding(const periods::Finding& finding);

// What `after` finds that `before` did not; of rules 1 and 2 only what
// concerns one of `years`, the years judged (a finding among years whose
// rows before the save were not read cannot be told from one that was there).
std::vector<periods::Finding> FindingsAdded(const std::vector<periods::Finding>& before,
                                            const std::vector<periods::Finding>& after,
                                            const std::vector<int32_t>& years);

}  // namespace ostrel::contracts
