// Who the journal names for what this dialog stores: the user of the login
// context it was opened with.
#pragma once

#include <string>

#include "contracts/journal_entry.h"

namespace ostrel::dialog {

// UserName and UserID as the login context names them; a key it lacks is
// left empty. A repeated key ends the parse with the entries before it kept,
// as it does for the dialog and the host components: the journal never stops
// a save.
contracts::JournalUser JournalUserOf(const std::string& context);

}  // namespace ostrel::dialog
