// The checks of the suite's other modules that the dialog asks before it
// changes the periods of a closed ledger: "OrumGLDataCheck.clsDataCheck"
// (general ledger), "OrumFACard.CardInfo" (fixed assets) and
// "orumArpAmountCheck.clsCheck" (receivables and payables). Those modules are
// not part of this product, so these defaults allow every change. A host that
// has the modules replaces them by registering its own components under the
// same ProgIDs.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "contracts/host_component_interfaces.h"

namespace ostrel::host {

// The result object of CanModifyPeriod: named values, names compared exactly.
// GetValue of a name it does not hold answers the default.
class CheckResult : public contracts::ICheckResult {
 public:
  explicit CheckResult(std::map<std::string, platform::Variant> values) : m_values(std::move(values)) {}
  platform::Variant GetValue(const std::string& name, const platform::Variant& defaultValue) override;

 private:
  std::map<std::string, platform::Variant> m_values;
};

// Answers its flag True under "success" and "MsgInfo" "".
class GlDataCheck : public contracts::IModifyPeriodCheck {
 public:
  std::shared_ptr<contracts::ICheckResult> CanModifyPeriod(std::string& context, const std::string& what) override;
};

// Answers its flag True under "Success" and "MsgInfo" "".
class FaCardCheck : public contracts::IModifyPeriodCheck {
 public:
  std::shared_ptr<contracts::ICheckResult> CanModifyPeriod(std::string& context, const std::string& what) override;
};

// Answers True and leaves the message as it is.
class ArpAmountCheck : public contracts::IArpAmountCheck {
 public:
  platform::Variant IsCanChangePeriod(std::string& context, std::string& message, double year, int32_t period,
                                      platform::Date& oldBegin, platform::Date& oldEnd, platform::Date& newBegin,
                                      platform::Date& newEnd) override;
};

}  // namespace ostrel::host
