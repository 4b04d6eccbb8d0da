#include "host/login_context.h"

#include "contracts/login_context_keys.h"
#include "platform/error.h"

namespace ostrel::host {

namespace {

// The text before the first `delimiter`; `rest` keeps what follows it, or
// becomes empty when there is no delimiter.
std::string SplitFirst(std::string_view& rest, char delimiter) {
  const auto pos = rest.find(delimiter);
  std::string head(rest.substr(0, pos));
  rest = pos == std::string_view::npos ? std::string_view{} : rest.substr(pos + 1);
  return head;
}

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string NextValue(std::string_view& rest) {
  rest = TrimBlanks(rest);
  if (rest.empty() || rest.front() != '{') return platform::Trim(SplitFirst(rest, ';'));
  rest.remove_prefix(1);
  std::string value = SplitFirst(rest, '}');
  SplitFirst(rest, ';');  // whatever follows the closing brace is not part of the value
  return platform::Trim(value);
}

}  // namespace

ContextEntries ParseLoginContext(std::string_view context) {
  ContextEntries entries;
  std::string_view rest = context;
  for (int entry = 1;; ++entry) {
    const std::string key = platform::Trim(SplitFirst(rest, '='));
    std::string value = NextValue(rest);
    if (key.empty()) break;
    if (!entries.emplace(key, std::move(value)).second) {
      throw platform::Error(platform::kErrDuplicateKey,
                            contracts::IsLoginContextKey(key)
                                ? platform::ErrorText("登录上下文中的键重复：%1", {key})
                                : platform::ErrorText("登录上下文的第 %1 项重复了前面的键", {std::to_string(entry)}),
                            "OrumBase.SystemProfile");
    }
  }
  return entries;
}

std::string ConnectStringOf(std::string_view context) {
  const auto entries = ParseLoginContext(context);
  const auto it = entries.find("ConnectString");
  if (it == entries.end()) {
    throw platform::Error(platform::kErrInvalidCall, "登录上下文中没有 ConnectString", "OrumBase.SystemProfile");
  }
  return it->second;
}

}  // namespace ostrel::host
