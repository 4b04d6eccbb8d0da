// Stand-ins for the host's language components, registered through a scoped
// registry override. Every creation and every call is counted or logged, so
// that a test can prove what mdlLanguage asked of the host and when.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "contracts/host_component_interfaces.h"
#include "localisation/mdl_language.h"
#include "platform/error.h"
#include "platform/registry.h"

namespace ostrel::localisation::testing {

// Takes its answer as a function, which runs anew at each CurrentLanguage call. The reply can
// therefore change between two questions, or the function can throw to play a host that cannot
// name its language.
class FakeLangInfo : public contracts::ILangInfo {
 public:
  explicit FakeLangInfo(std::function<std::string()> answer) : m_answer(std::move(answer)) {}
  std::string CurrentLanguage() override { return m_answer(); }

 private:
  std::function<std::string()> m_answer;
};

// Answers from a table; a key without an entry fails as the real loader does.
class FakeResLoader : public contracts::IResLoader {
 public:
  explicit FakeResLoader(std::vector<std::string>& log) : m_log(log) {}
  void SetResDirectory(const std::string& directory) override { m_log.push_back("ResDirectory=" + directory); }
  void SetResFileBaseName(const std::string& baseName) override { m_log.push_back("ResFileBaseName=" + baseName); }
  void SetLanguageID(const std::string& languageId) override {
    // Logged before the failure check, so a refused language still leaves its "LanguageID=" entry
    // in the log.
    m_log.push_back("LanguageID=" + languageId);
    if (failSetLanguage) throw platform::Error(platform::kErrInvalidCall, "LanguageID refused", "fake");
  }
  platform::Variant LoadString(const std::string& key) override { return Answer("LoadString", key); }
  platform::Variant LoadString2(const std::string& key) override { return Answer("LoadString2", key); }

  // A key may be mapped to a Null Variant, which is a different case from an absent key: the
  // lookup then succeeds, but the answer has no text form.
  std::map<std::string, platform::Variant> answers;
  std::function<void()> onLookup;  // may throw anything
  bool failSetLanguage = false;

 private:
  // Both lookups come through here in a fixed order: log, hook, table. A hook that throws
  // therefore still leaves its log entry, and the table is not consulted.
  platform::Variant Answer(const std::string& member, const std::string& key) {
    m_log.push_back(member + "(" + key + ")");
    if (onLookup) onLookup();
    auto it = answers.find(key);
    if (it == answers.end()) throw platform::Error(platform::kErrResourceMissing, "no " + key, "fake");
    return it->second;
  }
  std::vector<std::string>& m_log;
};

class FakeMsgFormatter : public contracts::IMsgFormatter {
 public:
  explicit FakeMsgFormatter(std::vector<std::string>& log) : m_log(log) {}
  // The values show up in the log and not in the result: template "T" with 2010 and 1.5 logs
  // "FormatMsg(T|2010|1.5)" and returns "formatted:T". A test that cares about the values has to
  // check the log.
  std::string FormatMsg(const std::string& templateText, std::vector<platform::Variant>& values) override {
    std::string line = "FormatMsg(" + templateText;
    for (const auto& v : values) line += "|" + v.ToText();
    m_log.push_back(line + ")");
    return "formatted:" + templateText;
  }

 private:
  std::vector<std::string>& m_log;
};

class FakeFrmResLoader : public contracts::IFrmResLoader {
 public:
  explicit FakeFrmResLoader(std::vector<std::string>& log) : m_log(log) {}
  // The entry is written before failSetFrmFont is looked at, so a refused call can still be proved
  // to have happened. The flag is logged as it arrives and is not changed.
  platform::Variant SetFrmFont(platform::Form*& form, const std::string& languageId, bool& flag) override {
    m_log.push_back("SetFrmFont(" + Name(form) + "," + languageId + "," + (flag ? "True" : "False") + ")");
    if (failSetFrmFont) throw platform::Error(platform::kErrInvalidCall, "font refused", "fake");
    return platform::Variant(true);
  }
  std::shared_ptr<contracts::IListObject> LoadFrmResStrings(platform::Form*& form, const std::string& languageId,
                                                            const std::string& resDirectory,
                                                            const std::string& resFileBaseName,
                                                            std::shared_ptr<platform::Component>& other) override {
    m_log.push_back("LoadFrmResStrings(" + Name(form) + "," + languageId + "," + resDirectory + "," + resFileBaseName +
                    "," + (other ? "object" : "Nothing") + ")");
    // Throws something that is not a platform::Error, so a caller that catches only that type
    // would let it through.
    if (failLoadFrmResStrings) throw std::runtime_error("not an Error at all");
    return nullptr;
  }
  bool failSetFrmFont = false;
  bool failLoadFrmResStrings = false;

 private:
  // A null form is logged as "Nothing", like the missing object in LoadFrmResStrings.
  static std::string Name(platform::Form* form) { return form ? form->Name() : "Nothing"; }
  std::vector<std::string>& m_log;
};

// A registry holding only the fakes a test installs, with creation counts, and
// a fresh mdlLanguage state before and after each test.
class LanguageTest : public ::testing::Test {
 protected:
  // The override is a member and so exists before SetUp runs; these removals act inside it. A test
  // that installs nothing therefore meets a host without any of the four components.
  void SetUp() override {
    ResetForTests();
    for (const char* progId : {contracts::kProgIdLangInfo, contracts::kProgIdResLoader, contracts::kProgIdMsgFormatter,
                               contracts::kProgIdFrmResLoader}) {
      m_registry.Unregister(progId);
    }
  }
  // Runs while the fixture's members still exist. A loader that mdlLanguage has remembered writes
  // to this fixture's log, so it must be let go before the log is destroyed.
  void TearDown() override { ResetForTests(); }

  // The host answers `language`; nullopt makes CurrentLanguage fail.
  void HostLanguage(std::optional<std::string> language) {
    // The language is captured by value and stays valid after this method returns. A second call
    // replaces the factory, but a language mdlLanguage has already remembered stays in force until
    // ResetForTests.
    m_registry.Register(contracts::kProgIdLangInfo, [this, language]() -> platform::ComponentPtr {
      ++created[contracts::kProgIdLangInfo];
      return std::make_shared<FakeLangInfo>([language]() -> std::string {
        if (!language) throw platform::Error(platform::kErrInvalidCall, "no language", "fake");
        return *language;
      });
    });
  }

  // Installs a loader; the first `failures` creations fail.
  FakeResLoader& ResLoader(int failures = 0) {
    m_registry.Register(contracts::kProgIdResLoader, [this, failures]() -> platform::ComponentPtr {
      // Compares the running count with the limit: with failures = 2, attempts 1 and 2 throw and
      // attempt 3 gets the loader. The count lives in created, so clearing that map starts the
      // failures over.
      if (++created[contracts::kProgIdResLoader] <= failures) {
        throw platform::Error(platform::kErrCannotCreate, "cannot create", "fake");
      }
      // Hands out the one shared instance, so answers and switches set through the returned
      // reference work before and after the creation.
      return m_resLoader;
    });
    return *m_resLoader;
  }

  // Returns nothing to the test, because this fake has no settings; each creation makes a new one
  // on the shared log.
  void MsgFormatter() {
    m_registry.Register(contracts::kProgIdMsgFormatter, [this]() -> platform::ComponentPtr {
      ++created[contracts::kProgIdMsgFormatter];
      return std::make_shared<FakeMsgFormatter>(log);
    });
  }

  // May be called after CountMissing for the same ProgID: the factory is replaced while the count
  // in created runs on.
  FakeFrmResLoader& FrmResLoader() {
    m_registry.Register(contracts::kProgIdFrmResLoader, [this]() -> platform::ComponentPtr {
      ++created[contracts::kProgIdFrmResLoader];
      return m_frmResLoader;
    });
    return *m_frmResLoader;
  }

  // Counts creation attempts of a ProgID that is not registered at all.
  void CountMissing(const char* progId) {
    m_registry.Register(progId, [this, progId]() -> platform::ComponentPtr {
      ++created[progId];
      return nullptr;  // the registry turns this into kErrCannotCreate
    });
  }

  // One log for all the fakes, so that the order of calls across different components can be
  // compared as a single sequence. Declared before the loaders, which hold a reference to it.
  std::vector<std::string> log;
  // Counts attempts, not successes, since each factory increments before it throws or returns.
  // Reading a ProgID that was never asked for gives 0.
  std::map<std::string, int> created;

 private:
  // The factories registered here capture this and write to created and log. Those two are
  // declared first and thus destroyed after the override; keep that order.
  platform::ScopedRegistryOverride m_registry;
  // Owned by the fixture as well as by whoever created it, so a reference returned by ResLoader
  // stays good when mdlLanguage drops its own pointer.
  std::shared_ptr<FakeResLoader> m_resLoader = std::make_shared<FakeResLoader>(log);
  std::shared_ptr<FakeFrmResLoader> m_frmResLoader = std::make_shared<FakeFrmResLoader>(log);
};

}  // namespace ostrel::localisation::testing
