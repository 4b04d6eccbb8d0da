/*
 * Default answers to the questions asked before periods are changed: every check consents without
 * looking at its arguments. Two checks wrap the consent in a CheckResult, a map read by name,
 * while the third returns it directly.
 */
#include "host/module_checks.h"

namespace ostrel::host {

// Uses find rather than operator[], so asking for an unknown name adds no entry to the map.
platform::Variant CheckResult::GetValue(const std::string& name, const platform::Variant& defaultValue) {
  const auto it = m_values.find(name);
  return it == m_values.end() ? defaultValue : it->second;
}

std::shared_ptr<contracts::ICheckResult> GlDataCheck::CanModifyPeriod(std::string& /*context*/,
                                                                      const std::string& /*what*/) {
  return std::make_shared<CheckResult>(std::map<std::string, platform::Variant>{{"success", true}, {"MsgInfo", ""}});
}

std::shared_ptr<contracts::ICheckResult> FaCardCheck::CanModifyPeriod(std::string& /*context*/,
                                                                      const std::string& /*what*/) {
  // The capital S matters: names are compared exactly, so a caller asking this result for
  // "success" gets its own default instead of True.
  return std::make_shared<CheckResult>(std::map<std::string, platform::Variant>{{"Success", true}, {"MsgInfo", ""}});
}

platform::Variant ArpAmountCheck::IsCanChangePeriod(std::string& /*context*/, std::string& /*message*/, double /*year*/,
                                                    int32_t /*period*/, platform::Date& /*oldBegin*/,
                                                    platform::Date& /*oldEnd*/, platform::Date& /*newBegin*/,
                                                    platform::Date& /*newEnd*/) {
  return true;
}

}  // namespace ostrel::host
