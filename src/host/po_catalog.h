// Reading of the PO translation catalogs. A catalog is read once per file path
// and kept for the life of the process; every loader instance shares it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ostrel::host {

class PoCatalog {
 public:
  // The translation of `msgid` under `msgctxt` ("" for none). Fuzzy, obsolete
  // and empty translations count as absent.
  std::optional<std::string> Find(const std::string& msgctxt, const std::string& msgid) const;

  // Reads the catalog at `path`, or answers the one read before. A missing or
  // unreadable file fails with kErrResourceMissing naming the path; a malformed
  // one fails with kErrResourceMissing naming the file and the line of the first
  // problem, and says so once per file on standard error. Failures are not
  // remembered, so a repaired file is read next time.
  static std::shared_ptr<const PoCatalog> Load(const std::string& path);

 private:
  std::map<std::pair<std::string, std::string>, std::string> m_entries;  // (msgctxt, msgid) -> msgstr
};

}  // namespace ostrel::host
