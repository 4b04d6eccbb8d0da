#include "entry/registration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "entry/ostrel_abi.h"
#include "platform/error.h"
#include "support/error_number.h"
#include "temp_config.h"

namespace ostrel::entry {
namespace {

using testing::kForeignEntries;
using testing::ScopedEnv;
using testing::TempConfigHome;

using ::ostrel::testing::ErrorNumberOf;

TEST(Registration, RegisterAndUnregisterTouchOnlyTheComponentsEntries) {
  TempConfigHome config;
  config.Write(kForeignEntries);
  const std::filesystem::path file = RegistryFilePath();
  // Ends the test unless the path leads into the temporary folder, because the calls below write
  // to whatever file they are given.
  ASSERT_EQ(file, config.RegistryFile());

  RegisterServer(file, "/opt/ostrel/lib/libOstrel.so.3");
  auto found = LookUpProgId("ostrel.APPLICATION");  // ProgIDs compare without regard to case
  ASSERT_TRUE(found);
  EXPECT_EQ(found->clsid, "{0DCF48BC-DA93-47F8-9445-BFA6F1EE24A7}");
  EXPECT_EQ(found->libraryPath, "/opt/ostrel/lib/libOstrel.so.3");
  EXPECT_EQ(found->threadingModel, "Apartment");
  // With position 0, rfind looks at the very start only, so this asks whether the file still
  // begins with the foreign entries.
  EXPECT_EQ(config.Read().rfind(kForeignEntries, 0), 0u) << "other entries must stay as they were";
  auto foreign = LookUpProgId("Calvex.clsUpdate");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->libraryPath, "/opt/suite/libCalvex.so");

  // Registering again from another place replaces the entries, it does not add more.
  RegisterServer(file, "/usr/lib/libOstrel.so.3");
  EXPECT_EQ(LookUpProgId(OSTREL_PROGID)->libraryPath, "/usr/lib/libOstrel.so.3");
  const std::string text = config.Read();
  // First and last occurrence being the same means a single class section; the lookup above has
  // already shown that there is one.
  EXPECT_EQ(text.find("[CLSID\\{0DCF48BC"), text.rfind("[CLSID\\{0DCF48BC"));
  EXPECT_NE(text.find("VersionIndependentProgID=Ostrel.Application"), std::string::npos);
  EXPECT_NE(text.find("[Interface\\{628C7A31-07F0-45C5-806C-846EDE7F0C7B}]\nName=_Application\n"), std::string::npos);
  // The library carries no type information, so nothing points at any.
  EXPECT_EQ(text.find("TypeLib"), std::string::npos);

  UnregisterServer(file);
  EXPECT_FALSE(LookUpProgId(OSTREL_PROGID));
  // The whole text is compared, so no empty section or stray line of the component may stay
  // behind.
  EXPECT_EQ(config.Read(), kForeignEntries);
  UnregisterServer(file);  // nothing left to remove
  EXPECT_EQ(config.Read(), kForeignEntries);
}

TEST(Registration, TheTypeLibraryEntryOfAnEarlierBuildGoes) {
  // What earlier builds wrote: a type library at the library's path, and the
  // class and interface pointing at it.
  const std::string earlier =
      "[CLSID\\{0DCF48BC-DA93-47F8-9445-BFA6F1EE24A7}]\n"
      "InprocServer32=/opt/ostrel/libOstrel.so.3\nTypeLib={4A3C0584-1869-40A7-96B9-4CFBD74D6D82}\nVersion=3.0\n"
      "[Interface\\{628C7A31-07F0-45C5-806C-846EDE7F0C7B}]\n"
      "Name=_Application\nTypeLib={4A3C0584-1869-40A7-96B9-4CFBD74D6D82}\nVersion=3.0\n"
      "[TypeLib\\{4A3C0584-1869-40A7-96B9-4CFBD74D6D82}\\3.0]\n"
      "Name=Ostrel\nLocale=409\nPath=/opt/ostrel/libOstrel.so.3\n";
  TempConfigHome config;
  // Either way must clear the old entries: registering again has to drop them from the sections it
  // rewrites, and unregistering has to remove them without a registration before it.
  for (bool registerFirst : {true, false}) {
    SCOPED_TRACE(registerFirst ? "registered again, then unregistered" : "unregistered");
    // Written anew on each pass, since the pass before has removed the component's entries.
    config.Write(kForeignEntries + earlier);
    if (registerFirst) {
      RegisterServer(config.RegistryFile(), "/opt/ostrel/libOstrel.so.3");
      const std::string text = config.Read();
      // The bare word covers both the TypeLib lines inside the class and interface and the type
      // library's own section.
      EXPECT_EQ(text.find("TypeLib"), std::string::npos) << text;
      EXPECT_EQ(text.rfind(kForeignEntries, 0), 0u);
    }
    UnregisterServer(config.RegistryFile());
    EXPECT_EQ(config.Read(), kForeignEntries);
  }
}

TEST(Registration, UnregisterLeavesTheProgIdWhenAnotherClassOwnsIt) {
  TempConfigHome config;
  RegisterServer(config.RegistryFile(), "/opt/ostrel/libOstrel.so.3");
  std::string text = config.Read();
  // The equals sign makes this match the value line under the ProgID and not the class section's
  // heading, where a backslash follows CLSID.
  const std::string ours = "CLSID={0DCF48BC-DA93-47F8-9445-BFA6F1EE24A7}\n";
  // Simulates another component taking over the ProgID after this one was registered.
  text.replace(text.find(ours), ours.size(), "CLSID={99999999-2222-3333-4444-555555555555}\n");
  config.Write(text);

  UnregisterServer(config.RegistryFile());
  const std::string after = config.Read();
  EXPECT_NE(after.find("[ProgID\\Ostrel.Application]\nCLSID={99999999-2222-3333-4444-555555555555}"),
            std::string::npos);
  // The class section is the component's own and goes, even though the ProgID stays with its new
  // owner.
  EXPECT_EQ(after.find("[CLSID\\{0DCF48BC"), std::string::npos);
}

TEST(Registration, RefusesWhatWouldCorruptTheFile) {
  TempConfigHome config;
  config.Write(kForeignEntries);
  // A relative path, an empty one, and two with line breaks. The file is read line by line, so the
  // text after a newline in a path would become an InprocServer32 entry of its own.
  const std::vector<std::string> paths = {"libOstrel.so.3", "", "/opt/a\nInprocServer32=/evil.so", "/opt/a\r.so"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ErrorNumberOf([&] { RegisterServer(config.RegistryFile(), path); }), platform::kErrInvalidCall);
    // The refusal has to come before anything is written, so the file is unchanged after each
    // path.
    EXPECT_EQ(config.Read(), kForeignEntries);
  }
  // The registry's place taken by a folder: reading and writing fail with a number.
  std::filesystem::remove(config.RegistryFile());
  // Works only because the file of that name was removed just before; a folder cannot be created
  // over it.
  std::filesystem::create_directories(config.RegistryFile());
  EXPECT_EQ(ErrorNumberOf([&] { LookUpProgId(OSTREL_PROGID); }), kErrRegistryFile);
  EXPECT_EQ(ErrorNumberOf([&] { RegisterServer(config.RegistryFile(), "/opt/libOstrel.so"); }), kErrRegistryFile);
  // No temporary file is left behind.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(config.RegistryFile().parent_path())) {
    // Adds 1 for each match, as a bool counts as 0 or 1. The registry folder itself has no dot
    // after its name and does not match, and registry.lock is allowed to stay.
    files += entry.path().filename().string().starts_with("registry.") && entry.path().filename() != "registry.lock";
  }
  EXPECT_EQ(files, 0u);
}

TEST(Registration, LookUpFindsNothingWithoutACompleteEntry) {
  TempConfigHome config;
  EXPECT_FALSE(LookUpProgId(OSTREL_PROGID));  // no file at all
  // The ProgID names a class that has no section, so the lookup ends without a library path and
  // finds nothing.
  config.Write("[ProgID\\Ostrel.Application]\nCLSID={0DCF48BC-DA93-47F8-9445-BFA6F1EE24A7}\n");
  EXPECT_FALSE(LookUpProgId(OSTREL_PROGID));  // the class is missing
  config.Write(
      "[ProgID\\Ostrel.Application]\r\nCLSID={0DCF48BC-DA93-47F8-9445-BFA6F1EE24A7}\r\n"
      "  [CLSID\\{0DCF48BC-DA93-47F8-9445-BFA6F1EE24A7}]\r\ninprocserver32=/x/libOstrel.so\r\n");
  auto found = LookUpProgId(OSTREL_PROGID);  // written on another system, keys in other case
  ASSERT_TRUE(found);
  EXPECT_EQ(found->libraryPath, "/x/libOstrel.so");
  // A missing threading model does not make the entry incomplete; it is answered as empty text.
  EXPECT_EQ(found->threadingModel, "");
}

TEST(Registration, AnInstalledRegistrationIsReadAfterTheUsersOwn) {
  TempConfigHome config;
  const std::string installed =
      "[ProgID\\Ostrel.Application]\nCLSID={0DCF48BC-DA93-47F8-9445-BFA6F1EE24A7}\n"
      "[CLSID\\{0DCF48BC-DA93-47F8-9445-BFA6F1EE24A7}]\nInprocServer32=/usr/lib/ostrel/libOstrel.so.3\n";
  config.WriteInstalled(installed);
  ASSERT_TRUE(LookUpProgId(OSTREL_PROGID));
  EXPECT_EQ(LookUpProgId(OSTREL_PROGID)->libraryPath, "/usr/lib/ostrel/libOstrel.so.3");
  // The user's own registration wins; unregistering it brings the installed one back.
  RegisterServer(config.RegistryFile(), "/home/tester/lib/libOstrel.so.3");
  EXPECT_EQ(LookUpProgId(OSTREL_PROGID)->libraryPath, "/home/tester/lib/libOstrel.so.3");
  UnregisterServer(config.RegistryFile());
  EXPECT_EQ(LookUpProgId(OSTREL_PROGID)->libraryPath, "/usr/lib/ostrel/libOstrel.so.3");
}

TEST(Registration, InstalledRegistrationsAreInTheDataFolders) {
  struct Case {
    const char* what;
    std::optional<std::string> xdg;
    std::vector<std::filesystem::path> expected;
  };
  const std::vector<Case> cases = {
      {"no XDG_DATA_DIRS", std::nullopt, {"/usr/local/share/ostrel/registry", "/usr/share/ostrel/registry"}},
      {"empty XDG_DATA_DIRS", "", {"/usr/local/share/ostrel/registry", "/usr/share/ostrel/registry"}},
      {"relative and empty entries left out",
       "/opt/share::rel:/usr/share",
       {"/opt/share/ostrel/registry", "/usr/share/ostrel/registry"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv xdg("XDG_DATA_DIRS", c.xdg);
    EXPECT_EQ(SystemRegistryFiles(), c.expected);
  }
}

TEST(Registration, FileLivesInTheUsersConfigFolder) {
  struct Case {
    const char* what;
    // No value means the variable is not set at all, which is a different case from one set to
    // empty text.
    std::optional<std::string> xdg;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"XDG_CONFIG_HOME", "/tmp/cfg", "/tmp/cfg/ostrel/registry"},
      {"empty XDG_CONFIG_HOME", "", "/home/tester/.config/ostrel/registry"},
      {"relative XDG_CONFIG_HOME", "cfg", "/home/tester/.config/ostrel/registry"},
      {"no XDG_CONFIG_HOME", std::nullopt, "/home/tester/.config/ostrel/registry"},
  };
  // Holds for the whole loop, so the three fallback cases all resolve to the same folder under
  // this home.
  ScopedEnv home("HOME", "/home/tester");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    EXPECT_EQ(RegistryFilePath(), std::filesystem::path(c.expected));
  }
}

TEST(Registration, GuidsReadBackAsWritten) {
  EXPECT_EQ(GuidToText(OSTREL_IID__Application), "{628C7A31-07F0-45C5-806C-846EDE7F0C7B}");
  EXPECT_EQ(GuidToText(OSTREL_LIBID_Ostrel), "{4A3C0584-1869-40A7-96B9-4CFBD74D6D82}");
  // Lower-case digits are accepted and give the same GUID, although GuidToText writes capitals.
  auto read = TextToGuid("{0dcf48bc-da93-47f8-9445-bfa6f1ee24a7}");
  ASSERT_TRUE(read);
  EXPECT_TRUE(OstrelGuidEqual(&*read, &OSTREL_CLSID_Application));
  // In turn: no braces, one digit short, a G that is no hexadecimal digit, a plus in place of a
  // hyphen, and empty text.
  for (const char* bad : {"0DCF48BC-DA93-47F8-9445-BFA6F1EE24A7", "{0DCF48BC-DA93-47F8-9445-BFA6F1EE24A}",
                          "{0DCF48BC-DA93-47F8-9445-BFA6F1EE24AG}", "{0DCF48BC+DA93-47F8-9445-BFA6F1EE24A7}", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(TextToGuid(bad));
  }
}

}  // namespace
}  // namespace ostrel::entry
