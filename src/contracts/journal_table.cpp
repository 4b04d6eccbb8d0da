#include "contracts/journal_table.h"

#include <string>

#include "contracts/dialect.h"
#include "contracts/journal_chain.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::contracts {

namespace {

// Unquoted names, folded by every engine like those of the other tables.
std::string CreateStatement(const ColumnTypes& t) {
  return "CREATE TABLE IF NOT EXISTS t_PeriodJournal (FEntryID " + t.rowIdKey + ", FTime " + t.date +
         " NOT NULL, FUserName " + t.text + ", FUserID " + t.text + ", FMultiplier " + t.integer + ", FStartYear " +
         t.integer + ", FPeriods " + t.text + " NOT NULL, FProfile " + t.text + " NOT NULL, FDigest " + t.text + ")";
}

platform::Variant TextParam(const StoredText& text) {
  return text ? platform::Variant(*text) : platform::Variant::Null();
}

template <typename T>
platform::Variant NumberParam(const std::optional<T>& number) {
  return number ? platform::Variant(*number) : platform::Variant::Null();
}

StoredText TextField(const Recordset& records, int index) {
  const platform::Variant& value = records.Field(index);
  if (value.IsNull()) return std::nullopt;
  return value.ToText();
}

std::optional<int32_t> NumberField(const Recordset& records, int index) {
  const platform::Variant& value = records.Field(index);
  if (value.IsNull()) return std::nullopt;
  return static_cast<int32_t>(value.ToDouble());
}

}  // namespace

void UpgradeJournalTable(Connection& connection) {
  // A table with the newest column needs nothing: one catalogue query on the
  // connection's first save instead of a CREATE TABLE and that query, and
  // none on the later saves (nothing of this system drops the table or the
  // column again).
  if (connection.Knows(SchemaFact::JournalDigests)) return;
  if (JournalHasDigests(connection)) {
    connection.Learn(SchemaFact::JournalDigests);
    return;
  }
  connection.Execute(CreateStatement(connection.GetDialect().Types()));
  UpgradeJournalDigest(connection);
}

bool JournalTableExists(Connection& connection) {
  return connection.GetDialect().TableExists(connection, "t_periodjournal");
}

namespace {

// The user as the host sent it. An engine that stores only UTF-8 refuses a
// text that is not (a name from a host in a GBK locale), which would fail
// every save of that user: there each byte outside a valid sequence is
// stored as the four characters \xNN (hexadecimal, upper case).
StoredText UserText(const Connection& connection, const StoredText& text) {
  if (!text || !connection.GetDialect().StoresOnlyUtf8Text() || platform::IsValidUtf8(*text)) return text;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string stored;
  for (std::size_t at = 0; at < text->size();) {
    const std::size_t length = platform::Utf8SequenceAt(*text, at);
    if (length == 0) {
      const auto byte = static_cast<unsigned char>((*text)[at++]);
      stored += "\\x";
      stored += kDigits[byte >> 4];
      stored += kDigits[byte & 0x0F];
    } else {
      stored.append(*text, at, length);
      at += length;
    }
  }
  return stored;
}

}  // namespace

int64_t AppendJournalEntry(Connection& connection, const JournalEntry& entry) {
  // Read inside the save's lock, so no other save can append between the
  // newest entry read here and the one sealed after it.
  const std::optional<std::string> previous = NewestJournalDigest(connection);
  // The id and the stored row come back with the insert itself (both
  // engines know RETURNING): one round trip fewer than reading it back.
  auto inserted =
      connection.Query(kInsertJournalEntry, {entry.timeUtc, TextParam(UserText(connection, entry.user.name)),
                                             TextParam(UserText(connection, entry.user.id)),
                                             NumberParam(entry.multiplier), NumberParam(entry.startYear),
                                             PeriodChangesJson(entry.periods), ProfileChangesJson(entry.profile)});
  return SealInsertedJournalEntry(connection, *inserted, previous);
}

std::vector<JournalEntry> ReadJournal(Connection& connection) {
  std::vector<JournalEntry> entries;
  if (!JournalTableExists(connection)) return entries;
  auto records = connection.Query(
      "SELECT FEntryID, FTime, FUserName, FUserID, FMultiplier, FStartYear, FPeriods, FProfile "
      "FROM t_PeriodJournal ORDER BY FEntryID DESC");
  for (; !records->Eof(); records->MoveNext()) {
    JournalEntry entry;
    entry.id = static_cast<int64_t>(records->Field(0).ToDouble());
    // One row that cannot be read (a list that is no list, a value of the
    // wrong type) is told as such; the entries around it are still read.
    try {
      entry.timeUtc = records->Field(1).ToText();
      entry.user = {TextField(*records, 2), TextField(*records, 3)};
      entry.multiplier = NumberField(*records, 4);
      entry.startYear = NumberField(*records, 5);
      entry.periods = PeriodChangesFromJson(records->Field(6).ToText());
      entry.profile = ProfileChangesFromJson(records->Field(7).ToText());
    } catch (const platform::Error& error) {
      entry.periods.clear();
      entry.profile.clear();
      entry.unreadable = error;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace ostrel::contracts
