// Recording stand-ins for the host components that saving talks to: the
// period updater, the profile writer, the notation dialog and the three module
// checks. Each records every argument it receives in one shared journal and
// either answers as configured or hands the call on to the real default
// component, so that a test can watch the calls and still get real rows.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contracts/host_component_interfaces.h"
#include "host/module_checks.h"
#include "host/period_updater.h"
#include "host/system_profile.h"
#include "platform/date.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/variant.h"

namespace ostrel::testing {

struct UpdaterCall {
  std::string connectString;
  double year = 0;
  std::string periodDates;
};

struct ProfileCall {
  std::string context;
  std::string category;
  std::string key;
  platform::Variant value;
  bool flag = false;
};

struct ModuleCheckCall {
  std::string progId;
  std::string context;
  std::string what;
};

struct ArpCall {
  std::string context;
  std::string message;
  double year = 0;
  int32_t period = 0;
  platform::Date oldBegin;
  platform::Date oldEnd;
  platform::Date newBegin;
  platform::Date newEnd;
};

struct NotationCall {
  int16_t maxBuf = -1;
  std::string text;
  std::string title;
};

// How one module check answers. A flag of Empty means "hand on to the real
// default"; failCreate makes its factory answer no object; noResult makes
// CanModifyPeriod answer no result object.
struct CheckAnswer {
  platform::Variant flag;
  platform::Variant message;
  std::optional<platform::Error> error;
  bool failCreate = false;
  bool noResult = false;
};

class HostJournal {
 public:
  // In call order: "ModifyPeriodDate", "Setprofile", the module checks' ProgIDs,
  // "ShowDialog".
  std::vector<std::string> order;
  std::vector<UpdaterCall> updaterCalls;
  std::vector<ProfileCall> profileCalls;
  std::vector<ModuleCheckCall> checkCalls;
  std::vector<ArpCall> arpCalls;
  std::vector<NotationCall> notations;

  // Behaviour.
  std::optional<platform::Error> updaterError;  // raised instead of calling the real updater
  bool updaterReal = true;                      // hand on to the real updater (fills the work table)
  bool profileReal = true;                      // hand on to the real profile writer
  int profileFailAt = 0;                        // the n-th Setprofile (1-based) fails; 0 never
  CheckAnswer glCheck;
  CheckAnswer faCheck;
  CheckAnswer arpCheck;

  std::vector<std::string> ProfileKeys() const {
    std::vector<std::string> keys;
    for (const auto& call : profileCalls) keys.push_back(call.category + "/" + call.key);
    return keys;
  }
};

class FakeUpdater : public contracts::IPeriodUpdater {
 public:
  explicit FakeUpdater(std::shared_ptr<HostJournal> journal) : m_journal(std::move(journal)) {}
  void ModifyPeriodDate(std::string& connectString, double year, std::string& periodDates) override {
    m_journal->order.push_back("ModifyPeriodDate");
    m_journal->updaterCalls.push_back({connectString, year, periodDates});
    if (m_journal->updaterError) throw *m_journal->updaterError;
    if (m_journal->updaterReal) host::PeriodUpdater().ModifyPeriodDate(connectString, year, periodDates);
  }
  void AddDate(std::string& connectString, int32_t& year) override {
    host::PeriodUpdater().AddDate(connectString, year);
  }

 private:
  std::shared_ptr<HostJournal> m_journal;
};

class FakeProfile : public contracts::ISystemProfile {
 public:
  explicit FakeProfile(std::shared_ptr<HostJournal> journal) : m_journal(std::move(journal)) {}
  platform::Variant Setprofile(std::string& context, const std::string& category, const std::string& key,
                               const platform::Variant& value, bool flag) override {
    m_journal->order.push_back("Setprofile");
    m_journal->profileCalls.push_back({context, category, key, value, flag});
    if (m_journal->profileFailAt == static_cast<int>(m_journal->profileCalls.size())) {
      throw platform::Error(platform::kErrDatabase, "profile write refused", "OrumBase.SystemProfile");
    }
    if (m_journal->profileReal) return host::SystemProfile().Setprofile(context, category, key, value, flag);
    return platform::Variant(true);
  }
  std::string GetProfile(const std::string& context, const std::string& category, const std::string& key) override {
    return host::SystemProfile().GetProfile(context, category, key);
  }

 private:
  std::shared_ptr<HostJournal> m_journal;
};

class FakeNotation : public contracts::INotation {
 public:
  explicit FakeNotation(std::shared_ptr<HostJournal> journal) : m_journal(std::move(journal)) {}
  void SetMaxBuf(int16_t maxBuf) override { m_call.maxBuf = maxBuf; }
  void SetText(const std::string& text) override { m_call.text = text; }
  platform::Variant ShowDialog(const std::string& title) override {
    m_call.title = title;
    m_journal->order.push_back("ShowDialog");
    m_journal->notations.push_back(m_call);
    return {};
  }

 private:
  std::shared_ptr<HostJournal> m_journal;
  NotationCall m_call;
};

class FakeModifyCheck : public contracts::IModifyPeriodCheck {
 public:
  FakeModifyCheck(std::shared_ptr<HostJournal> journal, std::string progId, std::string flagName)
      : m_journal(std::move(journal)), m_progId(std::move(progId)), m_flagName(std::move(flagName)) {}
  std::shared_ptr<contracts::ICheckResult> CanModifyPeriod(std::string& context, const std::string& what) override {
    m_journal->order.push_back(m_progId);
    m_journal->checkCalls.push_back({m_progId, context, what});
    const CheckAnswer& answer = m_progId == contracts::kProgIdGlDataCheck ? m_journal->glCheck : m_journal->faCheck;
    if (answer.error) throw *answer.error;
    if (answer.noResult) return nullptr;
    if (answer.flag.IsEmpty())
      return std::make_shared<host::CheckResult>(std::map<std::string, platform::Variant>{
          {m_flagName, platform::Variant(true)}, {"MsgInfo", platform::Variant("")}});
    std::map<std::string, platform::Variant> values{{m_flagName, answer.flag}};
    if (!answer.message.IsEmpty()) values["MsgInfo"] = answer.message;
    return std::make_shared<host::CheckResult>(std::move(values));
  }

 private:
  std::shared_ptr<HostJournal> m_journal;
  std::string m_progId;
  std::string m_flagName;
};

class FakeArpCheck : public contracts::IArpAmountCheck {
 public:
  explicit FakeArpCheck(std::shared_ptr<HostJournal> journal) : m_journal(std::move(journal)) {}
  platform::Variant IsCanChangePeriod(std::string& context, std::string& message, double year, int32_t period,
                                      platform::Date& oldBegin, platform::Date& oldEnd, platform::Date& newBegin,
                                      platform::Date& newEnd) override {
    m_journal->order.push_back(contracts::kProgIdArpAmountCheck);
    m_journal->arpCalls.push_back({context, message, year, period, oldBegin, oldEnd, newBegin, newEnd});
    const CheckAnswer& answer = m_journal->arpCheck;
    if (answer.error) throw *answer.error;
    if (answer.flag.IsEmpty()) return platform::Variant(true);
    if (!answer.message.IsEmpty()) message = answer.message.ToText();
    return answer.flag;
  }

 private:
  std::shared_ptr<HostJournal> m_journal;
};

// Installs every fake for the life of the object; the registry is restored
// afterwards. Components the fakes do not replace keep their registrations.
class RecordingHost {
 public:
  RecordingHost() : journal(std::make_shared<HostJournal>()) {
    auto j = journal;
    m_override.Register(contracts::kProgIdPeriodUpdater, [j] { return std::make_shared<FakeUpdater>(j); });
    m_override.Register(contracts::kProgIdSystemProfile, [j] { return std::make_shared<FakeProfile>(j); });
    m_override.Register(contracts::kProgIdNotation, [j] { return std::make_shared<FakeNotation>(j); });
    m_override.Register(contracts::kProgIdGlDataCheck, [j]() -> platform::ComponentPtr {
      if (j->glCheck.failCreate) return nullptr;
      return std::make_shared<FakeModifyCheck>(j, contracts::kProgIdGlDataCheck, "success");
    });
    m_override.Register(contracts::kProgIdFaCardCheck, [j]() -> platform::ComponentPtr {
      if (j->faCheck.failCreate) return nullptr;
      return std::make_shared<FakeModifyCheck>(j, contracts::kProgIdFaCardCheck, "Success");
    });
    m_override.Register(contracts::kProgIdArpAmountCheck, [j]() -> platform::ComponentPtr {
      if (j->arpCheck.failCreate) return nullptr;
      return std::make_shared<FakeArpCheck>(j);
    });
  }

  std::shared_ptr<HostJournal> journal;

 private:
  platform::ScopedRegistryOverride m_override;
};

}  // namespace ostrel::testing
