#include "contracts/connection_string.h"

#include <map>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::contracts {

namespace {

constexpr const char* kSource = "ostrel.ConnectionString";

[[noreturn]] void Fail(const std::string& description) {
  throw platform::Error(platform::kErrInvalidCall, description, kSource);
}

struct Entry {
  std::string key;
  std::string value;
};

// A value in quotes, "..." or '...', with the quote doubled inside for one
// quote character: everything else, braces, ';' and edge blanks included,
// belongs to the value. Answers the position after the entry's ';'.
std::size_t ReadQuoted(std::string_view text, std::size_t pos, Entry& entry) {
  const char quote = text[pos++];
  for (;;) {
    const std::size_t close = text.find(quote, pos);
    if (close == std::string_view::npos) Fail("connection string: the value of " + entry.key + " has no closing quote");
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
  if (pos < text.size() && text[pos] != ';') Fail("connection string: text after the quoted value of " + entry.key);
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
    const std::size_t equals = text.find('=', pos);
    const std::size_t semicolon = text.find(';', pos);
    if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals)) {
      const std::size_t end = semicolon == std::string_view::npos ? text.size() : semicolon;
      if (!platform::Trim(text.substr(pos, end - pos)).empty()) {
        Fail("connection string: entry " + std::to_string(index) + " has no '='");
      }
      pos = end + 1;
      continue;
    }
    Entry entry;
    entry.key = platform::Trim(text.substr(pos, equals - pos));
    if (entry.key.empty()) Fail("connection string: entry " + std::to_string(index) + " has no key");
    pos = equals + 1;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
      pos = ReadQuoted(text, pos, entry);
    } else if (pos < text.size() && text[pos] == '{') {
      const std::size_t close = text.find('}', pos + 1);
      if (close == std::string_view::npos) Fail("connection string: the value of " + entry.key + " has no closing '}'");
      entry.value = std::string(text.substr(pos + 1, close - pos - 1));
      pos = close + 1;
      while (pos < text.size() && text[pos] == ' ') ++pos;
      if (pos < text.size() && text[pos] != ';') {
        Fail("connection string: text after the braced value of " + entry.key);
      }
      ++pos;
    } else {
      const std::size_t end = text.find(';', pos);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end;
      entry.value = platform::Trim(text.substr(pos, stop - pos));
      pos = stop + 1;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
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
  if (connectionString.find('\0') != std::string_view::npos) Fail("connection string: holds a NUL character");
  std::map<std::string, std::string, platform::NoCaseLess> values;
  for (auto& entry : SplitEntries(connectionString)) {
    const std::string key = entry.key;
    if (!values.emplace(key, std::move(entry.value)).second) Fail("connection string: key " + key + " given twice");
  }

  ConnectionSettings settings;
  const auto provider = values.find("Provider");
  if (provider == values.end()) Fail("connection string: no Provider");
  const std::string providerName = provider->second;
  if (platform::EqualsNoCase(providerName, "SQLite")) {
    settings.engine = Engine::SQLite;
  } else if (platform::EqualsNoCase(providerName, "PostgreSQL")) {
    settings.engine = Engine::PostgreSQL;
  } else {
    // The provider names a kind of database, never a secret.
    throw platform::Error(platform::kErrDatabase, "connection string: unknown provider \"" + providerName + "\"",
                          kSource);
  }
  values.erase(provider);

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
    Fail("connection string: unknown key " + key + " for provider " + providerName);
  }
  return settings;
}

void RequireServerLogin(const ConnectionSettings& settings) {
  if (settings.engine != Engine::PostgreSQL) return;
  const std::pair<const char*, const std::optional<std::string>*> required[] = {
      {"Host", &settings.host}, {"Database", &settings.database}, {"User ID", &settings.user}};
  for (const auto& [key, value] : required) {
    if (!*value || platform::Trim(**value).empty()) {
      Fail(std::string("connection string: no ") + key + " (a PostgreSQL account set needs Host, Database and User ID)");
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
  if (settings.engine != Engine::PostgreSQL) Fail("connection string: no provider for this engine");
  out = "Provider=PostgreSQL";
  if (settings.host) Append(out, "Host", *settings.host);
  if (settings.port) Append(out, "Port", *settings.port);
  if (settings.database) Append(out, "Database", *settings.database);
  if (settings.user) Append(out, "User ID", *settings.user);
  if (settings.password) Append(out, "Password", *settings.password);
  return out;
}

}  // namespace ostrel::contracts
