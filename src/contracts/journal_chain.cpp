#include "contracts/journal_chain.h"

#include <array>

#include "contracts/crypto_library.h"
#include "contracts/dialect.h"
#include "contracts/journal_table.h"
#include "platform/error.h"

namespace ostrel::contracts {

namespace {

constexpr const char* kSource = "ostrel.SaveJournal";

// The columns the digest covers, in the canonical order.
constexpr const char* kCoveredColumns = "FTime, FUserName, FUserID, FMultiplier, FStartYear, FPeriods, FProfile";

void AppendField(std::string& text, const StoredText& field) {
  if (!field) {
    text += "~,";
    return;
  }
  text += std::to_string(field->size());
  text += ':';
  text += *field;
  text += ',';
}

StoredText TextOf(const platform::Variant& value) {
  if (value.IsNull()) return std::nullopt;
  return value.ToText();
}

// Reads rows of "SELECT FEntryID, <covered columns>[, FDigest] ...".
std::vector<JournalRow> RowsOf(Recordset& records, bool withDigest) {
  std::vector<JournalRow> rows;
  for (; !records.Eof(); records.MoveNext()) {
    JournalRow row;
    row.id = static_cast<int64_t>(records.Field(0).ToDouble());
    for (int i = 1; i <= 7; ++i) row.fields.push_back(TextOf(records.Field(i)));
    if (withDigest) row.digest = TextOf(records.Field(8));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::string JournalDigest(const JournalRow& row, const std::string& previous) {
  std::string text = "ostrel-journal-1\n";
  AppendField(text, previous);
  for (const StoredText& field : row.fields) AppendField(text, field);
  std::array<unsigned char, kSha256Size> digest{};
  if (!Sha256(text, digest)) {
    throw platform::Error(
        platform::kErrDatabase,
        platform::ErrorText("无法计算保存记录的摘要：加密库不可用。请检查 libssl 是否已正确安装。", {}), kSource);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

bool JournalHasDigests(Connection& connection) {
  return connection.GetDialect().ColumnExists(connection, "t_periodjournal", "fdigest");
}

void UpgradeJournalDigest(Connection& connection) {
  // Asked first: an ALTER TABLE takes the table's exclusive lock even when
  // the column is there, and would keep every reader of the journal waiting
  // until the save commits.
  if (JournalHasDigests(connection)) return;
  const Dialect& dialect = connection.GetDialect();
  connection.Execute(dialect.AddColumn("t_PeriodJournal", "FDigest", dialect.Types().text));
}

std::optional<std::string> NewestJournalDigest(Connection& connection) {
  auto records = connection.Query("SELECT FDigest FROM t_PeriodJournal ORDER BY FEntryID DESC", {}, 1);
  if (records->Eof() || records->Field(0).IsNull()) return std::nullopt;
  return records->Field(0).ToText();
}

// Both engines answer RETURNING with the row as stored, as a SELECT of it
// would.
const std::string kInsertJournalEntry = std::string("INSERT INTO t_PeriodJournal (") + kCoveredColumns +
                                        ") VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING FEntryID, " + kCoveredColumns;

void SealJournalEntry(Connection& connection, int64_t id, const std::optional<std::string>& previous) {
  auto records =
      connection.Query(std::string("SELECT FEntryID, ") + kCoveredColumns + " FROM t_PeriodJournal WHERE FEntryID = ?",
                       {static_cast<double>(id)}, 1);
  SealInsertedJournalEntry(connection, *records, previous);
}

int64_t SealInsertedJournalEntry(Connection& connection, Recordset& inserted,
                                 const std::optional<std::string>& previous) {
  const std::vector<JournalRow> rows = RowsOf(inserted, false);
  if (rows.empty()) {
    throw platform::Error(
        platform::kErrDatabase,
        platform::ErrorText("刚写下的保存记录读不回来，保存已撤销。请重试；如仍失败，请检查数据库。", {}), kSource);
  }
  const int64_t id = rows.front().id;
  connection.Execute("UPDATE t_PeriodJournal SET FDigest = ? WHERE FEntryID = ?",
                     {JournalDigest(rows.front(), previous.value_or("")), static_cast<double>(id)});
  return id;
}

std::vector<JournalRow> ReadJournalRows(Connection& connection) {
  if (!JournalTableExists(connection)) return {};
  const bool withDigest = JournalHasDigests(connection);
  auto records = connection.Query(std::string("SELECT FEntryID, ") + kCoveredColumns + (withDigest ? ", FDigest" : "") +
                                  " FROM t_PeriodJournal ORDER BY FEntryID");
  return RowsOf(*records, withDigest);
}

ChainVerdict VerifyJournalChain(const std::vector<JournalRow>& rows, const std::optional<std::string>& keptHead) {
  ChainVerdict verdict;
  if (!rows.empty()) {
    verdict.lastId = rows.back().id;
    verdict.head = rows.back().digest.value_or("");
  }
  std::string previous;
  bool chained = false;
  bool headSeen = false;
  for (const JournalRow& row : rows) {
    if (!row.digest) {
      if (!chained) {
        ++verdict.unverified;
        continue;
      }
    } else if (*row.digest == JournalDigest(row, previous)) {
      chained = true;
      previous = *row.digest;
      ++verdict.verified;
      if (keptHead && *keptHead == previous) headSeen = true;
      continue;
    }
    // A digest that does not match, or none after the chain began.
    verdict.brokenAt = row.id;
    verdict.state = ChainVerdict::State::Broken;
    return verdict;
  }
  if (keptHead && !headSeen) verdict.state = ChainVerdict::State::Cut;
  return verdict;
}

}  // namespace ostrel::contracts
