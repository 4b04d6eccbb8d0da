// Statements are written with '?' for each value; the server wants $1, $2, ...
#pragma once

#include <string>
#include <string_view>

namespace ostrel::storage {

// The statement with its '?' placeholders numbered $1, $2, ... outside quoted
// literals, quoted identifiers and comments; answers the count through
// `count`.
std::string NumberPlaceholders(std::string_view sql, int& count);

}  // namespace ostrel::storage
