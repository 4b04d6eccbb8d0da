// The file chooser a person opens the dialog with when no account set is
// named (started from the menu). A file that is not an account set is not
// handed to the dialog, which could only fail on it and end: the person is
// told why and picks again, in the folder of the file they picked.
#pragma once

#include <optional>
#include <string>

#include "app/launcher_texts.h"
#include "platform/ui_backend.h"

namespace ostrel::app {

// Why the SQLite file at `path` cannot be opened as an account set, in the
// person's language (that of `texts`, which must be the host's too); nothing
// when it can. Reads only.
std::optional<std::string> WhyNotAnAccountSet(const std::string& path, const LauncherTexts& texts);

// The account set picked; nothing when the person cancels the chooser. A
// pick that is no account set is told through `ui` and the chooser shown
// again. Needs a QApplication.
std::optional<std::string> ChooseAccountSet(const std::string& languageId, platform::UiBackend& ui);

}  // namespace ostrel::app
