#include "storage/postgres/postgres_placeholders.h"

namespace ostrel::storage {

std::string NumberPlaceholders(std::string_view sql, int& count) {
  std::string out;
  out.reserve(sql.size() + 8);
  count = 0;
  std::size_t i = 0;
  const auto copyUntil = [&](std::string_view end, bool backslashEscapes) {
    while (i < sql.size()) {
      if (backslashEscapes && sql[i] == '\\' && i + 1 < sql.size()) {
        out += sql.substr(i, 2);
        i += 2;
        continue;
      }
      if (sql.substr(i, end.size()) == end) {
        out += end;
        i += end.size();
        // A doubled quote is an escaped quote inside the literal.
        if (end.size() == 1 && end != "\n" && i < sql.size() && sql[i] == end[0]) {
          out += sql[i++];
          continue;
        }
        return;
      }
      out += sql[i++];
    }
  };
  while (i < sql.size()) {
    const char c = sql[i];
    if (c == '\'') {
      const bool escaped = i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e');
      out += sql[i++];
      copyUntil("'", escaped);
    } else if (c == '"') {
      out += sql[i++];
      copyUntil("\"", false);
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      copyUntil("\n", false);
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      out += sql.substr(i, 2);
      i += 2;
      copyUntil("*/", false);
    } else if (c == '?') {
      out += '$' + std::to_string(++count);
      ++i;
    } else {
      out += sql[i++];
    }
  }
  return out;
}

}  // namespace ostrel::storage
