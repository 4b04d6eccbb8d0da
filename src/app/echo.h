// What a message may repeat of a text the person gave (a name in a script, a
// file name): control characters written as escapes, so that a repeated text
// cannot move the cursor, clear the screen or start a line of its own, and
// anything longer than kEchoLimit bytes shortened, with its length said.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::app {

inline constexpr std::size_t kEchoLimit = 80;

std::string EchoOf(std::string_view text);

}  // namespace ostrel::app
