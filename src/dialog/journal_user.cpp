#include "dialog/journal_user.h"

#include "platform/error.h"

namespace ostrel::dialog {

contracts::JournalUser JournalUserOf(const login::CParse& context) {
  const auto property = [&context](const char* key) -> contracts::StoredText {
    try {
      return context.GetProperty(key);
    } catch (const platform::Error&) {
      return std::nullopt;
    }
  };
  return {property("UserName"), property("UserID")};
}

}  // namespace ostrel::dialog
