// The texts the component shows, collected from its own sources: the literal
// first arguments of GetResString, FormatResString and TranslateText anywhere
// under src/, the templates of composed error descriptions (ErrorText), the
// Chinese descriptions raised as they are, the texts looked up under a
// context, and the literal captions the dialog's sources give with SetCaption.
#pragma once

#include <set>
#include <string>
#include <utility>

namespace ostrel::localisation::testing {

// The literals of one source text, blanks around them removed (the loader's
// key), empty ones left out.
std::set<std::string> TranslatedLiterals(const std::string& source);
std::set<std::string> CaptionLiterals(const std::string& source);
// Descriptions raised as one finished literal, Error(number, "..."), that
// hold Chinese (English ones are the engines' and programmers' own).
std::set<std::string> RaisedLiterals(const std::string& source);
// (context, text) of GetResStringInContext("context", "text").
std::set<std::pair<std::string, std::string>> ContextLiterals(const std::string& source);
// Chinese literals joined to other text with '+': a description built so
// cannot be translated as a whole and belongs in an ErrorText template.
std::set<std::string> ConcatenatedLiterals(const std::string& source);

struct SourceTexts {
  std::set<std::string> messages;  // GetResString / FormatResString
  std::set<std::string> captions;  // SetCaption in src/dialog
  std::set<std::pair<std::string, std::string>> inContext;
  // "file: literal" of concatenated Chinese texts in the component's folders
  std::set<std::string> concatenated;
  int filesRead = 0;
};

// Reads every .cpp and .h under <sourceRoot>/src.
SourceTexts CollectSourceTexts(const std::string& sourceRoot);

// The source tree: the parent of the resources folder the test runner names.
std::string SourceRoot();

}  // namespace ostrel::localisation::testing
