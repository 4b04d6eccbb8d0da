#pragma once

// The SHA-256 of the save journal's chain, computed by libcrypto. libcrypto is
// opened with dlopen on the first digest, not linked: loading and relocating
// it costs a process that never writes or verifies the journal (the dialog up
// to its first frame, `show`) a few milliseconds at start.

#include <array>
#include <cstddef>
#include <string_view>

namespace ostrel::contracts {

inline constexpr std::size_t kSha256Size = 32;

// Fills `digest` with the SHA-256 of `text`. False when libcrypto cannot be
// opened, lacks an entry point or refuses; the library stays loaded for the
// life of the process once opened.
bool Sha256(std::string_view text, std::array<unsigned char, kSha256Size>& digest);

}  // namespace ostrel::contracts
