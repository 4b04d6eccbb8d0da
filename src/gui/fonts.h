// Fonts of the form resources as Qt fonts. The design's Windows faces (宋体,
// Arial, ...) are rarely installed here, so each font lists fallbacks that
// Debian's font packages provide, with the CJK face of the host language first.
#pragma once

#include <QFont>
#include <string>

#include "platform/controls.h"

namespace ostrel::gui {

QFont QtFont(const platform::FontSpec& wanted, const std::string& languageId);

}  // namespace ostrel::gui
