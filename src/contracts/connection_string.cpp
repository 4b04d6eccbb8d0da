#include "contracts/connection_string.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::contracts {

namespace {

constexpr const char* kSource = "ostrel.ConnectionString";

[[noreturn]] void Fail(platform::ComposedText text) {
  throw platform::Error(platform::kErrInvalidCall, std::move(text), kSource);
}

// Keys any provider knows. Messages name a key only when it is one of these:
// an unbraced ';' inside a password makes the rest of it look like entries,
// and their "keys" are then part of the password.
bool IsKnownKey(std::string_view key) {
  for (const char* known : {"Provider", "Data Source", "Host", "Port", "Database", "User ID", "Password"}) {
    if (platform::EqualsNoCase(key, known)) return true;
  }
  return false;
}

// The key as written in the list above, so that a message shows its usual
// spelling.
std::string KnownKeyName(std::string_view key) {
  for (const char* known : {"Provider", "Data Source", "Host", "Port", "Database", "User ID", "Password"}) {
    if (platform::EqualsNoCase(key, known)) return known;
  }
  return {};
}

// A provider is named in a message only when it is a plain word: a missing
// ';' after it would otherwise show whatever follows, a password included.
bool IsPlainWord(std::string_view text) {
  if (text.empty() || text.size() > 32) return false;
  for (const char c : text) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

struct Entry {
  std::string key;
  std::string value;
  int index = 0;       // its position in the string, counted from 1
  bool plain = false;  // neither in braces nor in quotes
};

// Keys of connection strings, ours and the usual others, as a ';' left out
// before one of them would carry it into the value before: "User ID=u
// Password=..." sends the password to the server as part of the role name.
constexpr const char* kKeysSeenInValues[] = {"Provider",        "Data Source", "Host", "Server", "Port",     "Database",
                                             "Initial Catalog", "User ID",     "UID",  "User",   "Password", "Pwd",
                                             "Dbname"};

// The key that a plain value holds followed by '=' (blanks or tabs between
// allowed), as its usual spelling; empty when it holds none.
std::string KeyInValue(std::string_view value) {
  for (const char* key : kKeysSeenInValues) {
    const std::string_view name(key);
    for (std::size_t from = 0; from < value.size();) {
      const std::size_t found = platform::FindNoCase(value.substr(from), name);
      if (found == std::string_view::npos) break;
      const std::size_t at = from + found;
      from = at + 1;
      std::size_t next = at + name.size();
      while (next < value.size() && (value[next] == ' ' || value[next] == '\t')) ++next;
      if (next < value.size() && value[next] == '=') return key;
    }
  }
  return {};
}

// A value in quotes, "..." or '...', with the quote doubled inside for one
// quote character: everything else, braces, ';' and edge blanks included,
// belongs to the value. Answers the position after the entry's ';'.
std::size_t ReadQuoted(std::string_view text, std::size_t pos, Entry& entry) {
  const char quote = text[pos++];
  for (;;) {
    const std::size_t close = text.find(quote, pos);
    if (close == std::string_view::npos) {
      Fail(IsKnownKey(entry.key)
               ? platform::ErrorText("连接字符串中 %1 的值缺少结尾的引号", {KnownKeyName(entry.key)})
               : platform::ErrorText("连接字符串第 %1 项的值缺少结尾的引号", {std::to_string(entry.index)}));
    }
    entry.value += text.substr(pos, close - pos);
    pos = close + 1;
    if (pos < text.size() && text[pos] == quote) {
      entry.value += quote;
      ++pos;
      continue;
    }
    break;
  }
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos < text.size() && text[pos] != ';') {
    Fail(IsKnownKey(entry.key)
             ? platform::ErrorText("连接字符串中 %1 的值在引号之后还有文字", {KnownKeyName(entry.key)})
             : platform::ErrorText("连接字符串第 %1 项的值在引号之后还有文字", {std::to_string(entry.index)}));
  }
  return pos + 1;
}

// One pass over the text; an entry of blanks only (e.g. after a final ';') is
// skipped.
std::vector<Entry> SplitEntries(std::string_view text) {
  std::vector<Entry> entries;
  std::size_t pos = 0;
  int index = 0;
  while (pos < text.size()) {
    ++index;
    const std::string position = std::to_string(index);
    const std::size_t equals = text.find('=', pos);
    const std::size_t semicolon = text.find(';', pos);
    if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals)) {
      const std::size_t end = semicolon == std::string_view::npos ? text.size() : semicolon;
      if (!platform::Trim(text.substr(pos, end - pos)).empty()) {
        Fail(platform::ErrorText("连接字符串的第 %1 项没有“=”", {position}));
      }
      pos = end + 1;
      continue;
    }
    Entry entry;
    entry.index = index;
    entry.key = platform::Trim(text.substr(pos, equals - pos));
    if (entry.key.empty()) Fail(platform::ErrorText("连接字符串的第 %1 项没有键", {position}));
    pos = equals + 1;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
      pos = ReadQuoted(text, pos, entry);
    } else if (pos < text.size() && text[pos] == '{') {
      const std::size_t close = text.find('}', pos + 1);
      if (close == std::string_view::npos) {
        Fail(IsKnownKey(entry.key) ? platform::ErrorText("连接字符串中 %1 的值缺少结尾的“}”", {KnownKeyName(entry.key)})
                                   : platform::ErrorText("连接字符串第 %1 项的值缺少结尾的“}”", {position}));
      }
      entry.value = std::string(text.substr(pos + 1, close - pos - 1));
      pos = close + 1;
      while (pos < text.size() && text[pos] == ' ') ++pos;
      if (pos < text.size() && text[pos] != ';') {
        Fail(IsKnownKey(entry.key)
                 ? platform::ErrorText("连接字符串中 %1 的值在“}”之后还有文字", {KnownKeyName(entry.key)})
                 : platform::ErrorText("连接字符串第 %1 项的值在“}”之后还有文字", {position}));
      }
      ++pos;
    } else {
      const std::size_t end = text.find(';', pos);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end;
      entry.value = platform::Trim(text.substr(pos, stop - pos));
      entry.plain = true;
      pos = stop + 1;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The values that name the server and the login; a password may hold anything.
bool IsLoginName(std::string_view key) {
  for (const char* name : {"Host", "Port", "Database", "User ID"}) {
    if (platform::EqualsNoCase(key, name)) return true;
  }
  return false;
}

// A blank or tab, then a word of letters, digits or '_', then blanks or tabs
// and '='.
bool HasWordAssignmentAfterBlank(std::string_view value) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  const auto isWord = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  };
  for (std::size_t at = 0; at < value.size(); ++at) {
    if (!isBlank(value[at])) continue;
    std::size_t next = at + 1;
    while (next < value.size() && isBlank(value[next])) ++next;
    const std::size_t wordStart = next;
    while (next < value.size() && isWord(value[next])) ++next;
    if (next == wordStart) continue;
    while (next < value.size() && isBlank(value[next])) ++next;
    if (next < value.size() && value[next] == '=') return true;
  }
  return false;
}

// A value that would not read back as it is when written plainly.
bool NeedsQuotes(const std::string& value) {
  return value.find_first_of(";={}\"'") != std::string::npos ||
         (!value.empty() && (value.front() == ' ' || value.back() == ' '));
}

void Append(std::string& out, const char* key, const std::string& value) {
  out += ';';
  out += key;
  out += '=';
  if (!NeedsQuotes(value)) {
    out += value;
    return;
  }
  out += '"';
  for (const char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

ConnectionSettings ParseConnectionString(std::string_view connectionString) {
  // A NUL would end the value where libpq and SQLite read it: a user name
  // cut short logs in as someone else.
  if (connectionString.find('\0') != std::string_view::npos) Fail(platform::ErrorText("连接字符串含有 NUL 字符"));
  std::map<std::string, std::string, platform::NoCaseLess> values;
  std::map<std::string, int, platform::NoCaseLess> positions;
  for (auto& entry : SplitEntries(connectionString)) {
    const std::string key = entry.key;
    // Before anything reaches a server or a file name: the value is never
    // named, and its key only when it is one of ours.
    if (const std::string held = entry.plain ? KeyInValue(entry.value) : std::string(); !held.empty()) {
      Fail(IsKnownKey(key)
               ? platform::ErrorText("连接字符串中 %1 的值含有“%2=”：它之前是否缺少“;”？", {KnownKeyName(key), held})
               : platform::ErrorText("连接字符串第 %1 项的值含有“%2=”：它之前是否缺少“;”？",
                                     {std::to_string(entry.index), held}));
    }
    // A login's names hold no "WORD=" after a blank: that is the next entry,
    // its key misspelt ("User ID=u pw=..."), with the ';' before it left out.
    if (entry.plain && IsLoginName(key) && HasWordAssignmentAfterBlank(entry.value)) {
      Fail(platform::ErrorText("连接字符串中 %1 的值在空白之后含有“=”：它之前是否缺少“;”？", {KnownKeyName(key)}));
    }
    if (!values.emplace(key, std::move(entry.value)).second) {
      Fail(IsKnownKey(key) ? platform::ErrorText("连接字符串中的 %1 出现了两次", {KnownKeyName(key)})
                           : platform::ErrorText("连接字符串的第 %1 项重复了前面的键", {std::to_string(entry.index)}));
    }
    positions.emplace(key, entry.index);
  }

  ConnectionSettings settings;
  const auto provider = values.find("Provider");
  if (provider == values.end()) Fail(platform::ErrorText("连接字符串中没有 Provider（SQLite 或 PostgreSQL）"));
  const std::string providerName = provider->second;
  if (platform::EqualsNoCase(providerName, "SQLite")) {
    settings.engine = Engine::SQLite;
  } else if (platform::EqualsNoCase(providerName, "PostgreSQL")) {
    settings.engine = Engine::PostgreSQL;
  } else {
    throw platform::Error(
        platform::kErrDatabase,
        IsPlainWord(providerName)
            ? platform::ErrorText("连接字符串中的 Provider“%1”不是已知的数据库类型（SQLite 或 PostgreSQL）",
                                  {providerName})
            : platform::ErrorText("连接字符串中的 Provider 不是 SQLite 或 PostgreSQL：它之后是否缺少“;”？"),
        kSource);
  }
  values.erase(provider);
  const char* engineName = settings.engine == Engine::SQLite ? "SQLite" : "PostgreSQL";

  for (auto& [key, value] : values) {
    if (settings.engine == Engine::SQLite) {
      if (platform::EqualsNoCase(key, "Data Source")) {
        settings.dataSource = value;
        continue;
      }
    } else if (platform::EqualsNoCase(key, "Host")) {
      settings.host = value;
      continue;
    } else if (platform::EqualsNoCase(key, "Port")) {
      settings.port = value;
      continue;
    } else if (platform::EqualsNoCase(key, "Database")) {
      settings.database = value;
      continue;
    } else if (platform::EqualsNoCase(key, "User ID")) {
      settings.user = value;
      continue;
    } else if (platform::EqualsNoCase(key, "Password")) {
      settings.password = value;
      continue;
    }
    if (IsKnownKey(key)) Fail(platform::ErrorText("%1 连接字符串不使用 %2", {engineName, KnownKeyName(key)}));
    Fail(platform::ErrorText("连接字符串的第 %1 项的键不是 %2 所用的键；值中的“;”要用 {…} 括起来",
                             {std::to_string(positions.at(key)), engineName}));
  }
  return settings;
}

void RequireServerLogin(const ConnectionSettings& settings) {
  if (settings.engine != Engine::PostgreSQL) return;
  const std::pair<const char*, const std::optional<std::string>*> required[] = {
      {"Host", &settings.host}, {"Database", &settings.database}, {"User ID", &settings.user}};
  for (const auto& [key, value] : required) {
    if (!*value || platform::Trim(**value).empty()) {
      Fail(platform::ErrorText("连接字符串中没有 %1：PostgreSQL 账套需要 Host、Database 和 User ID", {key}));
    }
  }
}

std::string FormatConnectionString(const ConnectionSettings& settings) {
  std::string out;
  if (settings.engine == Engine::SQLite) {
    out = "Provider=SQLite";
    Append(out, "Data Source", settings.dataSource);
    return out;
  }
  if (settings.engine != Engine::PostgreSQL) Fail(platform::ErrorText("该数据库类型没有连接字符串"));
  out = "Provider=PostgreSQL";
  if (settings.host) Append(out, "Host", *settings.host);
  if (settings.port) Append(out, "Port", *settings.port);
  if (settings.database) Append(out, "Database", *settings.database);
  if (settings.user) Append(out, "User ID", *settings.user);
  if (settings.password) Append(out, "Password", *settings.password);
  return out;
}

namespace {

bool IsKeyWord(std::string_view key) {
  if (key.empty() || !((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= 'a' && key[0] <= 'z'))) return false;
  for (const char c : key) {
    const bool word =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_';
    if (!word) return false;
  }
  return true;
}

bool IsConnectionKey(std::string_view key) {
  for (const char* known : kKeysSeenInValues) {
    if (platform::EqualsNoCase(key, known)) return true;
  }
  return false;
}

}  // namespace

bool ReadsAsKeyValuePairs(std::string_view text) {
  if (text.substr(0, 2) == "./") return false;
  int pairs = 0;
  std::string_view lastKey;
  for (std::size_t from = 0; from <= text.size();) {
    const std::size_t semicolon = std::min(text.find(';', from), text.size());
    const std::string_view piece = text.substr(from, semicolon - from);
    from = semicolon + 1;
    if (platform::Trim(piece).empty()) continue;
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string key = platform::Trim(piece.substr(0, equals));
    if (!IsKeyWord(key)) return false;
    ++pairs;
    lastKey = piece.substr(0, equals);
  }
  return pairs >= 2 || (pairs == 1 && IsConnectionKey(platform::Trim(lastKey)));
}

// Its errors come from the SQLite engine, which checks every name it opens.
constexpr const char* kSqliteSource = "ostrel.SQLite";

void CheckSqlitePath(std::string_view path) {
  if (path.empty())
    throw platform::Error(platform::kErrInvalidCall,
                          platform::ErrorText("连接字符串中的 Data Source 为空：请给出账套文件的路径。"),
                          kSqliteSource);
  if (path.find('\0') != std::string_view::npos) {
    throw platform::Error(platform::kErrInvalidCall, platform::ErrorText("连接字符串中的 Data Source 含有 NUL 字符。"),
                          kSqliteSource);
  }
  if (platform::EqualsNoCase(path, ":memory:")) {
    throw platform::Error(platform::kErrInvalidCall,
                          platform::ErrorText("内存数据库不能作为账套：Data Source 必须是文件。"), kSqliteSource);
  }
  // A ';' left out before "Password=" puts the password into the file name,
  // which creating the account set would then write to the disk.
  if (platform::FindNoCase(path, "password=") != std::string_view::npos ||
      platform::FindNoCase(path, "pwd=") != std::string_view::npos) {
    throw platform::Error(platform::kErrInvalidCall,
                          platform::ErrorText("连接字符串中的 Data Source 含有“Password=”：它之前是否缺少“;”？"),
                          kSqliteSource);
  }
  if (path.size() >= 5 && platform::EqualsNoCase(path.substr(0, 5), "file:")) {
    throw platform::Error(platform::kErrInvalidCall,
                          platform::ErrorText("连接字符串中的 Data Source 必须是文件名，不能是 URI。"), kSqliteSource);
  }
}

}  // namespace ostrel::contracts
