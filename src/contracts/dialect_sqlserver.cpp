/*
 * Supplies the SQL Server texts for replacing the periods, rebuilding FCheck and handling the work
 * table. Each multi-step change is joined into the text of one Statement, and the tests for
 * existing objects are part of the SQL, so the server decides them as the batch runs. Only
 * BalanceCheckFormula queries the connection itself.
 */
#include <string>

#include "contracts/dialects.h"

namespace ostrel::contracts {

namespace {

constexpr const char* kCrLf = "\r\n";

// The legacy texts, kept character for character (including the doubled
// blanks); each batch travels as one statement, as it did over the old driver.
class SqlServerDialectImpl final : public Dialect {
 public:
  Engine GetEngine() const override { return Engine::SqlServer; }

  std::vector<Statement> ReplacePeriodsFromWorkTable(int32_t startYear) const override {
    std::string sql = "delete t_PeriodDate ";
    // There is no target column list, so the selected columns land by position: t_PeriodDate must
    // have year, period, start and end in this order.
    sql += " INSERT INTO T_PeriodDate select FYear,FPeriod,FStartDate,FEndDate from PeriodDate ";
    sql += " Drop table PeriodDate";
    sql += kCrLf;
    // Runs after the copy, so the copied years are trimmed too: with startYear 2020 the rows of
    // 2019 go and those of 2020 stay.
    sql += "delete t_PeriodDate where FYear<?";
    return {{sql, {startYear}}};
  }

  std::string BalanceTableExistsQuery() const override {
    return "select top 1 1 from sysobjects where id=object_id('ICBal') and xtype='u'";
  }

  std::vector<Statement> RebuildBalanceCheck(Connection&, int32_t multiplier) const override {
    // Each "if" governs only the drop right after it. The index goes before the column, because
    // SQL Server refuses to drop a column that an index uses, and ARITHABORT must be on to index a
    // computed column. With multiplier 12, period 3 of 2024 gives 24291.
    const std::string pieces[] = {
        "if exists(select 1 from sysindexes  where name='idx_icbal_FCheck' and id=object_id('ICBal')) ",
        "drop index ICBal.idx_icbal_FCheck",
        "if exists(select 1 from syscolumns where id=object_id('ICBal') and name='FCheck')",
        "alter table ICBal drop column FCheck",
        "alter table ICBal add FCheck AS ([FYear]*" + std::to_string(multiplier) + "+[FPeriod])",
        "set  ARITHABORT on",
        "Create index idx_icbal_FCheck on ICBal(FCheck)",
    };
    std::string sql;
    for (const auto& piece : pieces) {
      if (!sql.empty()) sql += kCrLf;
      sql += piece;
    }
    return {{sql, {}}};
  }

  std::string BalanceCheckFormula(Connection& connection) const override {
    auto rs = connection.Query(
        "select definition from sys.computed_columns where object_id=object_id('ICBal') and name='FCheck'", {}, 1);
    if (rs->Eof() || rs->Field(0).IsNull()) return {};
    return ReduceFormula(rs->Field(0).ToText());
  }

  std::string DateColumnType() const override { return "datetime"; }

  std::string CreateWorkTable() const override {
    return "create table PeriodDate(FYear int not null,FPeriod int not null,FStartDate datetime null,"
           "FEndDate datetime null)";
  }

  std::string DropWorkTableIfExists() const override {
    return "if exists(select 1 from sysobjects where id=object_id('PeriodDate') and xtype='u') drop table PeriodDate";
  }
};

}  // namespace

const Dialect& SqlServerDialect() {
  static const SqlServerDialectImpl dialect;
  return dialect;
}

}  // namespace ostrel::contracts
