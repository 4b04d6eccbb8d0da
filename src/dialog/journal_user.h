// Who the journal names for what this dialog stores: the user of the login
// context it was opened with.
#pragma once

#include "contracts/journal_entry.h"
#include "login/cparse.h"

namespace ostrel::dialog {

// UserName and UserID as the parsed login context (login::ReadLoginContext)
// names them; a key it lacks is left empty: the journal never stops a save.
contracts::JournalUser JournalUserOf(const login::CParse& context);

}  // namespace ostrel::dialog
