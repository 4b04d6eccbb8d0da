// Reads the host's login-context string for the host components with the
// dialog's own parser (CParse), so that every context the dialog opened with
// names the same account set here: a component that read it differently
// would fail, or write elsewhere, behind a dialog that works.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::host {

// The "ConnectString" entry as login::ReadLoginContext reads it (a repeated
// key ends the parse as it does for the dialog, with the entries before it
// kept); a context without the entry fails with kErrInvalidCall and a
// description that says so. The context read last is not read again.
std::string ConnectStringOf(std::string_view context);

}  // namespace ostrel::host
