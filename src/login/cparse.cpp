#include "login/cparse.h"

#include "login/login_context_keys.h"
#include "platform/error.h"

namespace ostrel::login {

namespace {

constexpr const char* kSource = "CParse";

std::string_view TrimView(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(' ');
  return text.substr(start, end - start + 1);
}

}  // namespace

// Cuts at the first delimiter and moves the view past it: "a=1;b=2" split at "=" returns "a" and
// leaves "1;b=2". Without a delimiter the whole rest is returned and the view becomes empty.
std::string CParse::SplitFirst(std::string_view& text, std::string_view delimiter) noexcept {
  try {
    if (text.empty()) return {};
    std::size_t at = platform::FindNoCase(text, delimiter);
    if (at == std::string_view::npos) {
      std::string whole(text);
      text = {};
      return whole;
    }
    std::string before(text.substr(0, at));
    text.remove_prefix(at + delimiter.size());
    return before;
  } catch (...) {
    // A split that cannot be made reads as the end of the context.
    text = {};
    return {};
  }
}

std::string CParse::NextKey(std::string_view& text) {
  return platform::Trim(SplitFirst(text, "="));
}

std::string CParse::NextValue(std::string_view& text) {
  text = TrimView(text);
  // Braces let a value contain ";": from "{x;y} z;c=3" the value is "x;y" and the view is left at
  // "c=3".
  if (!text.starts_with('{')) return platform::Trim(SplitFirst(text, ";"));
  text.remove_prefix(1);
  std::string value = SplitFirst(text, "}");
  SplitFirst(text, ";");  // whatever stands between "}" and ";" is dropped
  return platform::Trim(value);
}

bool CParse::ParseString(const std::string& sToParse) {
  m_strProps = sToParse;
  m_colProps = std::make_unique<std::map<std::string, std::string, platform::NoCaseLess>>();
  std::string_view rest = m_strProps;
  for (int entry = 1;; ++entry) {
    std::string key = NextKey(rest);
    std::string value = NextValue(rest);
    // An empty key marks the end of the text, but an entry without a name ends the loop too: in
    // "a=1;=5;b=2" only "a" is stored.
    if (key.empty()) break;
    if (m_colProps->contains(key)) {
      throw platform::Error(platform::kErrDuplicateKey,
                            IsLoginContextKey(key)
                                ? platform::ErrorText("登录信息中的键重复：%1", {key})
                                : platform::ErrorText("登录信息的第 %1 项重复了前面的键", {std::to_string(entry)}),
                            kSource);
    }
    m_colProps->emplace(std::move(key), std::move(value));
  }
  return true;
}

std::string CParse::GetProperty(const std::string& sPropName) const {
  if (!m_colProps) {
    throw platform::Error(platform::kErrInvalidCall, "登录信息尚未解析", kSource);
  }
  auto it = m_colProps->find(sPropName);
  if (it == m_colProps->end()) {
    throw platform::Error(platform::kErrInvalidCall, platform::ErrorText("登录信息中没有键：%1", {sPropName}), kSource);
  }
  return it->second;
}

int32_t CParse::UserID() const {
  return platform::ToInt32(GetProperty("UserID"));
}

bool CParse::IsIndustry() const {
  return platform::ToUpperAscii(GetProperty("AcctType")) == "GY";
}

CParse ReadLoginContext(const std::string& sToParse) {
  CParse parse;
  try {
    parse.ParseString(sToParse);
  } catch (const platform::Error& error) {
    if (error.Number() != platform::kErrDuplicateKey) throw;
  }
  return parse;
}

}  // namespace ostrel::login
