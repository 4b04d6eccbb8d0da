// What the launcher shows of a text it did not write (a name in a script, a
// file name, a user name from the journal): control characters (U+0000 to
// U+001F, U+007F, U+0080 to U+009F) and bytes outside a valid UTF-8 sequence
// written as escapes, \xNN for a byte and \u00NN for U+0080 to U+009F, so
// that a shown text cannot move the cursor, clear the screen or start a line
// of its own, and its bytes can still be told.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::app {

std::string ShownText(std::string_view text);

// ShownText of at most the first kEchoLimit bytes, followed by the length
// when the text is longer: what a message repeats of a person's input.
inline constexpr std::size_t kEchoLimit = 80;
std::string EchoOf(std::string_view text);

}  // namespace ostrel::app
