// CParse: the login-context string the host hands to WinShow, read once into a
// keyed store. The grammar is `key=value` entries separated by ";"; a value
// may stand in braces and then may hold ";" and "=", ending at its first "}".
// Keys compare without regard to case; blanks (U+0020 only) around keys and
// values are dropped; nothing is unescaped.
//
// CParse handles no error itself: a repeated key fails ParseString with
// kErrDuplicateKey (the entries before it stay stored), and every keyed
// property fails with kErrInvalidCall when its key is not stored.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace ostrel::login {

class CParse {
 public:
  // The whole string last given to ParseString, unchanged.
  const std::string& PropsString() const { return m_strProps; }
  std::string UserName() const { return GetProperty("UserName"); }
  // Rounds a fraction half to even; a text that is no number fails with
  // kErrTypeMismatch, one beyond 32 bits with kErrOverflow.
  int32_t UserID() const;
  std::string ConDBMSName() const { return GetProperty("DBMS Name"); }
  std::string ConDBMSVersion() const { return GetProperty("DBMS Version"); }
  std::string ConStr() const { return GetProperty("ConnectString"); }
  std::string GetProperty(const std::string& sPropName) const;
  // Always answers true when it returns; it stops at the end of the text or at
  // the first empty or blank key, whose entries behind it are not read.
  bool ParseString(const std::string& sToParse);
  // True when "AcctType", upper-cased, is "GY".
  bool IsIndustry() const;
  std::string LanguageID() const { return GetProperty("LANGUAGE"); }

 private:
  // The three readers take the unread rest of the string and shorten it.
  static std::string SplitFirst(std::string_view& text, std::string_view delimiter) noexcept;
  static std::string NextKey(std::string_view& text);
  static std::string NextValue(std::string_view& text);

  std::string m_strProps;
  // Empty until the first ParseString; replaced by each call.
  std::unique_ptr<std::map<std::string, std::string, platform::NoCaseLess>> m_colProps;
};

// The context as the component, its journal and the host components read it:
// a repeated key ends the parse and the entries before it stay stored, so
// that a context the dialog opened with names the same account set and user
// everywhere. Every other failure of ParseString reaches the caller.
CParse ReadLoginContext(const std::string& sToParse);

}  // namespace ostrel::login
