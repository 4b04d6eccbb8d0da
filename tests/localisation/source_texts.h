// The texts the component shows, collected from its own sources: the literal
// first arguments of GetResString and FormatResString anywhere under src/, and
// the literal captions the dialog's sources give with SetCaption.
#pragma once

#include <set>
#include <string>

namespace ostrel::localisation::testing {

// The literals of one source text, blanks around them removed (the loader's
// key), empty ones left out.
std::set<std::string> TranslatedLiterals(const std::string& source);
std::set<std::string> CaptionLiterals(const std::string& source);

struct SourceTexts {
  std::set<std::string> messages;  // GetResString / FormatResString
  std::set<std::string> captions;  // SetCaption in src/dialog
  int filesRead = 0;
};

// Reads every .cpp and .h under <sourceRoot>/src.
SourceTexts CollectSourceTexts(const std::string& sourceRoot);

// The source tree: the parent of the resources folder the test runner names.
std::string SourceRoot();

}  // namespace ostrel::localisation::testing
