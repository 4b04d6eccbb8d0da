// "VexaResLoader.Loader": the string-resource loader. Catalogs live at
// <ResDirectory>/<LanguageID>/<ResFileBaseName>.po, their msgids being the
// Simplified Chinese texts themselves; Simplified Chinese has no catalog.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "contracts/host_component_interfaces.h"

namespace ostrel::host {

class PoCatalog;

// The resources folder used when ResDirectory is empty: the environment's
// OSTREL_RESOURCE_DIR, else share/ostrel/resources beside the installed
// library or executable, else the build tree's resources folder. That search
// runs once per process.
std::string FindResourceDirectory();

class ResLoader : public contracts::IResLoader {
 public:
  void SetResDirectory(const std::string& directory) override { m_directory = directory; }
  void SetResFileBaseName(const std::string& baseName) override { m_baseName = baseName; }
  void SetLanguageID(const std::string& languageId) override { m_languageId = languageId; }

  // The msgstr of `key` without a context, or under the context before a
  // kContextSeparator in it. A key without a translation fails with
  // kErrResourceMissing, as does a catalog that cannot be used.
  platform::Variant LoadString(const std::string& key) override;
  // The same under the context "2".
  platform::Variant LoadString2(const std::string& key) override;

  // The catalog the current settings name. One that cannot be used (no
  // language, no file, malformed) fails with kErrResourceMissing.
  std::shared_ptr<const PoCatalog> OpenCatalog() const;
  // The translation, or nothing when the catalog has none for the key; fails
  // as OpenCatalog does.
  std::optional<std::string> Find(const std::string& msgctxt, const std::string& key) const;
  // The catalog file the current settings name.
  std::string CatalogPath() const;

 private:
  platform::Variant Load(const std::string& msgctxt, const std::string& key) const;
  std::string m_directory;
  std::string m_baseName;
  std::string m_languageId;
};

}  // namespace ostrel::host
