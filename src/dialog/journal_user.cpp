#include "dialog/journal_user.h"

#include "login/cparse.h"
#include "platform/error.h"

namespace ostrel::dialog {

contracts::JournalUser JournalUserOf(const std::string& context) {
  login::CParse parse;
  try {
    parse.ParseString(context);
  } catch (const platform::Error&) {
    // the entries read before the repeated key stay
  }
  const auto property = [&parse](const char* key) -> contracts::StoredText {
    try {
      return parse.GetProperty(key);
    } catch (const platform::Error&) {
      return std::nullopt;
    }
  };
  return {property("UserName"), property("UserID")};
}

}  // namespace ostrel::dialog
