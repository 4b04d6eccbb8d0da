// The per-user registry of in-process servers: what the system's class
// registry is to the legacy platform. It is a text file,
// ($XDG_CONFIG_HOME, else ~/.config)/ostrel/registry, of INI-like sections:
//
//   [ProgID\Ostrel.Application]
//   CLSID={0DCF48BC-DA93-47F8-9445-BFA6F1EE24A7}
//
//   [CLSID\{0DCF48BC-DA93-47F8-9445-BFA6F1EE24A7}]
//   InprocServer32=/absolute/path/libOstrel.so.3
//   ThreadingModel=Apartment
//   ...
//
// Section names and keys compare without regard to ASCII case. Writers change
// only their own sections and keep every other line of the file as it was; a
// write goes to a temporary file in the same folder that is then renamed over
// the registry, under an advisory lock, so that readers never see half a file.
//
// The server side (RegisterServer, UnregisterServer) is what libOstrel.so's
// DllRegisterServer and DllUnregisterServer do; the host side (LookUpProgId,
// TextToGuid) is what a host needs to find and load the library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/ostrel_abi.h"

namespace ostrel::entry {

// Number of the errors raised here: the file cannot be read, written or named.
inline constexpr int32_t kErrRegistryFile = 75;  // path/file access error

// The registry file's path from the environment at the time of the call. An
// XDG_CONFIG_HOME that is empty or relative is ignored. Fails with
// kErrRegistryFile when no home folder can be found.
std::filesystem::path RegistryFilePath();

struct ServerRegistration {
  std::string clsid;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  std::string libraryPath;
  std::string threadingModel;
};

// The server registered for progId, read from the file; nullopt when the
// ProgID, its class or the class's library path is not registered (a missing
// file registers nothing). Fails with kErrRegistryFile when the file exists
// but cannot be read.
std::optional<ServerRegistration> LookUpProgId(const std::filesystem::path& file, const std::string& progId);
// The user's registry file first, then the registration files that installs
// ship (SystemRegistryFiles), in that order; the first complete entry wins.
std::optional<ServerRegistration> LookUpProgId(const std::string& progId);

// The registration files of installed components: ostrel/registry in every
// absolute folder of XDG_DATA_DIRS, else in /usr/local/share and /usr/share.
// They are read, never written.
std::vector<std::filesystem::path> SystemRegistryFiles();

// "{0DCF48BC-DA93-47F8-9445-BFA6F1EE24A7}" and back; braces are required,
// hex digits in either case.
std::string GuidToText(const OstrelGuid& guid);
std::optional<OstrelGuid> TextToGuid(std::string_view text);

// Writes the component's sections (ProgID, class, interface) with
// libraryPath, which must be absolute, replacing earlier ones of the same
// names; no type library ships, so none is registered and the type-library
// section an earlier build wrote is removed. Fails with kErrRegistryFile (file) or kErrInvalidCall (a path that is
// relative or holds a line break).
void RegisterServer(const std::filesystem::path& file, const std::string& libraryPath);
// Removes the component's sections and nothing else; the ProgID section only
// while it still names the component's class. Removing what is not there
// succeeds.
void UnregisterServer(const std::filesystem::path& file);

}  // namespace ostrel::entry
