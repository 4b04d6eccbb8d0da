#include "entry/registration.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "entry/registry_file.h"
#include "platform/error.h"
#include "platform/text.h"

namespace ostrel::entry {

namespace {

constexpr const char* kSource = "Ostrel.Registry";

std::string ProgIdSection(const std::string& progId) {
  return "ProgID\\" + progId;
}
std::string ClassSection(const std::string& clsid) {
  return "CLSID\\" + clsid;
}

std::string TypeLibVersion() {
  return std::to_string(OSTREL_TYPELIB_VERSION_MAJOR) + "." + std::to_string(OSTREL_TYPELIB_VERSION_MINOR);
}

// The component's own sections, by name.
struct OwnSections {
  // Members are initialised in the order they are declared, so clsid and libid must stay above the
  // section names built from them.
  std::string clsid = GuidToText(OSTREL_CLSID_Application);
  std::string libid = GuidToText(OSTREL_LIBID_Ostrel);
  std::string progId = ProgIdSection(OSTREL_PROGID);
  std::string versionIndependentProgId = ProgIdSection(OSTREL_VERSION_INDEPENDENT_PROGID);
  std::string classSection = ClassSection(clsid);
  std::string interfaceSection = "Interface\\" + GuidToText(OSTREL_IID__Application);
  // Written by earlier builds, which named type information the library never
  // carried; removed by every registration and unregistration.
  std::string typeLibSection = "TypeLib\\" + libid + "\\" + TypeLibVersion();
};

std::optional<std::string> HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home);
  // Holds the strings that entry points into, so it must live until pw_dir has been copied. A user
  // record too large for it makes the call fail, which reads as no home folder.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user id without a record also answers 0, with found left null, hence both tests.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir) {
    return std::string(found->pw_dir);
  }
  return std::nullopt;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits at text[at]; nullopt when one is not a hex digit.
std::optional<uint32_t> ReadHex(std::string_view text, std::size_t at, std::size_t digits) {
  // The caller must have checked the length, as text[at + i] is not. At most eight digits fit.
  uint32_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    int d = HexDigit(text[at + i]);
    if (d < 0) return std::nullopt;
    // Each digit moves the earlier ones up by four bits: "7F" gives 7, then 0x7F, which is 127.
    value = (value << 4) | static_cast<uint32_t>(d);
  }
  return value;
}

}  // namespace

std::filesystem::path RegistryFilePath() {
  std::filesystem::path config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    config = xdg;
  } else if (auto home = HomeFolder()) {
    config = std::filesystem::path(*home) / ".config";
  } else {
    throw platform::Error(kErrRegistryFile, "找不到用户的主文件夹，无法确定注册表文件的位置", kSource);
  }
  return config / "ostrel" / "registry";
}

std::string GuidToText(const OstrelGuid& guid) {
  // 38 characters and the terminating zero.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1,
                static_cast<unsigned>(guid.Data2), static_cast<unsigned>(guid.Data3),
                static_cast<unsigned>(guid.Data4[0]), static_cast<unsigned>(guid.Data4[1]),
                static_cast<unsigned>(guid.Data4[2]), static_cast<unsigned>(guid.Data4[3]),
                static_cast<unsigned>(guid.Data4[4]), static_cast<unsigned>(guid.Data4[5]),
                static_cast<unsigned>(guid.Data4[6]), static_cast<unsigned>(guid.Data4[7]));
  return text;
}

std::optional<OstrelGuid> TextToGuid(std::string_view text) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' || text[19] != '-' ||
      text[24] != '-') {
    return std::nullopt;
  }
  OstrelGuid guid{};
  // The shape check above fixes the length at 38, so each offset read from here on lies inside the
  // text.
  auto d1 = ReadHex(text, 1, 8);
  auto d2 = ReadHex(text, 10, 4);
  auto d3 = ReadHex(text, 15, 4);
  if (!d1 || !d2 || !d3) return std::nullopt;
  guid.Data1 = *d1;
  guid.Data2 = static_cast<uint16_t>(*d2);
  guid.Data3 = static_cast<uint16_t>(*d3);
  // Where each two-digit byte starts. The step from 22 to 25 passes over the dash at 24; the last
  // byte ends at 36, just before the closing brace.
  const std::size_t bytes[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (std::size_t i = 0; i < 8; ++i) {
    auto b = ReadHex(text, bytes[i], 2);
    if (!b) return std::nullopt;
    guid.Data4[i] = static_cast<uint8_t>(*b);
  }
  return guid;
}

std::optional<ServerRegistration> LookUpProgId(const std::filesystem::path& file, const std::string& progId) {
  RegistryDocument document = ReadRegistryFile(file);
  auto clsid = document.Value(ProgIdSection(progId), "CLSID");
  if (!clsid) return std::nullopt;
  auto library = document.Value(ClassSection(*clsid), "InprocServer32");
  if (!library || library->empty()) return std::nullopt;
  // A missing ThreadingModel does not fail the lookup; it is answered as an empty string.
  ServerRegistration found{*clsid, *library, document.Value(ClassSection(*clsid), "ThreadingModel").value_or("")};
  return found;
}

std::vector<std::filesystem::path> SystemRegistryFiles() {
  std::vector<std::filesystem::path> files;
  std::string folders = "/usr/local/share:/usr/share";
  if (const char* xdg = std::getenv("XDG_DATA_DIRS"); xdg && *xdg) folders = xdg;
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::filesystem::path folder = folders.substr(start, end - start);
    if (folder.is_absolute()) files.push_back(folder / "ostrel" / "registry");
    start = end + 1;
  }
  return files;
}

std::optional<ServerRegistration> LookUpProgId(const std::string& progId) {
  if (auto found = LookUpProgId(RegistryFilePath(), progId)) return found;
  for (const std::filesystem::path& file : SystemRegistryFiles()) {
    if (auto found = LookUpProgId(file, progId)) return found;
  }
  return std::nullopt;
}

void RegisterServer(const std::filesystem::path& file, const std::string& libraryPath) {
  // The path becomes one key=value line. A line break in it would end that line early, and the
  // rest would be read as a line of its own, possibly as a section header.
  if (!std::filesystem::path(libraryPath).is_absolute() || libraryPath.find_first_of("\r\n") != std::string::npos) {
    throw platform::Error(platform::kErrInvalidCall, platform::ErrorText("组件库的路径无效：%1", {libraryPath}),
                          kSource);
  }
  const OwnSections own;
  UpdateRegistryFile(file, [&](RegistryDocument& document) {
    document.SetSection(own.progId, {{"CLSID", own.clsid}});
    // Both ProgIDs are the same text at present, so this is skipped; it takes effect once the two
    // macros differ.
    if (own.versionIndependentProgId != own.progId) {
      document.SetSection(own.versionIndependentProgId, {{"CLSID", own.clsid}});
    }
    // The section is replaced as a whole, so a key that is not listed here does not survive a new
    // registration.
    document.SetSection(own.classSection, {{"Name", OSTREL_CLASS_NAME},
                                           {"InprocServer32", libraryPath},
                                           {"ThreadingModel", OSTREL_THREADING_MODEL},
                                           {"ProgID", OSTREL_PROGID},
                                           {"VersionIndependentProgID", OSTREL_VERSION_INDEPENDENT_PROGID}});
    document.SetSection(own.interfaceSection, {{"Name", "_Application"}});
    document.RemoveSection(own.typeLibSection);
  });
}

void UnregisterServer(const std::filesystem::path& file) {
  const OwnSections own;
  UpdateRegistryFile(file, [&](RegistryDocument& document) {
    // While both names are equal, the second pass over a file without duplicate sections finds
    // nothing: Value answers nullopt and the section is left alone.
    for (const std::string& progId : {own.progId, own.versionIndependentProgId}) {
      auto clsid = document.Value(progId, "CLSID");
      if (clsid && platform::EqualsNoCase(*clsid, own.clsid)) document.RemoveSection(progId);
    }
    // These names contain the component's own GUIDs, so unlike the ProgID sections they are
    // removed without looking at their contents.
    document.RemoveSection(own.classSection);
    document.RemoveSection(own.interfaceSection);
    document.RemoveSection(own.typeLibSection);
  });
}

}  // namespace ostrel::entry
