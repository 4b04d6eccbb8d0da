// The interfaces of the host components that the component creates by ProgID.
// Member names, argument orders and by-reference arguments are those the call
// sites rely on; std::string& stands for a string passed by reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/date.h"
#include "platform/form.h"
#include "platform/registry.h"
#include "platform/variant.h"

namespace ostrel::contracts {

inline constexpr const char* kProgIdPeriodUpdater = "Calvex.clsUpdate";
inline constexpr const char* kProgIdGlDataCheck = "OrumGLDataCheck.clsDataCheck";
inline constexpr const char* kProgIdFaCardCheck = "OrumFACard.CardInfo";
inline constexpr const char* kProgIdArpAmountCheck = "orumArpAmountCheck.clsCheck";
inline constexpr const char* kProgIdSystemProfile = "OrumBase.SystemProfile";
inline constexpr const char* kProgIdNotation = "QrNotation.Notation";
inline constexpr const char* kProgIdLangInfo = "VexaLangInfo.LangInfo";
inline constexpr const char* kProgIdResLoader = "VexaResLoader.Loader";
inline constexpr const char* kProgIdMsgFormatter = "MsgFormatter";
inline constexpr const char* kProgIdFrmResLoader = "Lumora.FrmResLoader";

// "Calvex.clsUpdate"
class IPeriodUpdater : public virtual platform::Component {
 public:
  // With an empty list: writes the first periods of `year` into t_PeriodDate.
  // With a PeriodDateList: fills the work table PeriodDate with every row that
  // t_PeriodDate is to hold afterwards; refuses with kErrUpdaterRefusal, or
  // with kErrUpdaterOverlapsPrevious / kErrUpdaterOverlapsNext and the
  // description "OWN-DATE OTHER-YEAR OTHER-DATE" when the year would overlap
  // a stored neighbour, or with kErrUpdaterBoundaryUnreadable when a
  // neighbour's boundary date cannot be read.
  virtual void ModifyPeriodDate(std::string& connectString, double year, std::string& periodDates) = 0;
  // Makes sure `year` has periods; the caller goes on with `year` as it stands.
  virtual void AddDate(std::string& connectString, int32_t& year) = 0;
};

// The result object of CanModifyPeriod.
class ICheckResult {
 public:
  virtual ~ICheckResult() = default;
  virtual platform::Variant GetValue(const std::string& name, const platform::Variant& defaultValue) = 0;
};

// "OrumGLDataCheck.clsDataCheck" and "OrumFACard.CardInfo"
class IModifyPeriodCheck : public virtual platform::Component {
 public:
  // No result object (nullptr) counts as a failed check.
  virtual std::shared_ptr<ICheckResult> CanModifyPeriod(std::string& context, const std::string& what) = 0;
};

// "orumArpAmountCheck.clsCheck"
class IArpAmountCheck : public virtual platform::Component {
 public:
  // True or Null allows the change; False refuses it, with `message` saying why.
  virtual platform::Variant IsCanChangePeriod(std::string& context, std::string& message, double year, int32_t period,
                                              platform::Date& oldBegin, platform::Date& oldEnd,
                                              platform::Date& newBegin, platform::Date& newEnd) = 0;
};

// "OrumBase.SystemProfile"
class ISystemProfile : public virtual platform::Component {
 public:
  virtual platform::Variant Setprofile(std::string& context, const std::string& category, const std::string& key,
                                       const platform::Variant& value, bool flag) = 0;
  // Reads one entry back ("" when absent).
  virtual std::string GetProfile(const std::string& context, const std::string& category, const std::string& key) = 0;
};

// "QrNotation.Notation"
class INotation : public virtual platform::Component {
 public:
  virtual void SetMaxBuf(int16_t maxBuf) = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual platform::Variant ShowDialog(const std::string& title) = 0;
};

// "VexaLangInfo.LangInfo"
class ILangInfo : public virtual platform::Component {
 public:
  virtual std::string CurrentLanguage() = 0;
};

// Joins a context and a text into one key of "VexaResLoader.Loader", as
// gettext joins msgctxt and msgid: one msgid may then have translations that
// differ by where it is shown.
inline constexpr char kContextSeparator = '\x04';

// "VexaResLoader.Loader"
class IResLoader : public virtual platform::Component {
 public:
  virtual void SetResDirectory(const std::string& directory) = 0;
  virtual void SetResFileBaseName(const std::string& baseName) = 0;
  virtual void SetLanguageID(const std::string& languageId) = 0;
  virtual platform::Variant LoadString(const std::string& key) = 0;
  virtual platform::Variant LoadString2(const std::string& key) = 0;
};

// The host's global formatter.
class IMsgFormatter : public virtual platform::Component {
 public:
  virtual std::string FormatMsg(const std::string& templateText, std::vector<platform::Variant>& values) = 0;
};

// The list object LoadFrmResStrings answers.
class IListObject {
 public:
  virtual ~IListObject() = default;
  virtual int32_t LBound() const = 0;
  virtual int32_t UBound() const = 0;
  virtual platform::Variant Item(int32_t index) const = 0;  // kErrSubscript outside LBound..UBound
};

// "Lumora.FrmResLoader"
class IFrmResLoader : public virtual platform::Component {
 public:
  virtual platform::Variant SetFrmFont(platform::Form*& form, const std::string& languageId, bool& flag) = 0;
  virtual std::shared_ptr<IListObject> LoadFrmResStrings(platform::Form*& form, const std::string& languageId,
                                                         const std::string& resDirectory,
                                                         const std::string& resFileBaseName,
                                                         std::shared_ptr<platform::Component>& other) = 0;
};

}  // namespace ostrel::contracts
