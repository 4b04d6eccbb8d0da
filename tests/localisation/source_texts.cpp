/*
 * Scans C++ sources with regular expressions for the string literals that reach the user, without
 * parsing the language. CollectSourceTexts walks the src folder, reads each source file and passes
 * its text to one extractor per kind of call, merging the results into a SourceTexts. The
 * extractors share one literal pattern, whose capture is the raw text between the quotes, and
 * Unescape turns that into the characters the program would hold. SourceRoot supplies the folder
 * to start from.
 */
#include "source_texts.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "platform/text.h"

namespace ostrel::localisation::testing {

namespace fs = std::filesystem;

namespace {

// A C++ string literal, optionally u8, with escapes; adjacent literals are
// not joined (the component writes each text as one literal).
const char* const kLiteral = R"re(\s*(?:u8)?"((?:[^"\\\n]|\\.)*)")re";

// Resolves \n, \t and \r; for anything else the backslash is dropped and the next character kept,
// so \" gives a quote. Numeric escapes are not decoded: \x41 would come out as x41.
std::string Unescape(const std::string& body) {
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    // A backslash that is the last character has nothing to escape and is kept as it is.
    if (body[i] != '\\' || i + 1 == body.size()) {
      out += body[i];
      continue;
    }
    switch (char c = body[++i]) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        out += c;
        break;  // \" \\ \'
    }
  }
  return out;
}

// Finds calls whose first argument is a literal. callPattern must not contain a capturing group,
// since group 1 is taken to be the literal; use (?:...) for alternatives.
std::set<std::string> Literals(const std::string& source, const std::string& callPattern) {
  std::set<std::string> found;
  const std::regex re(callPattern + R"(\s*\()" + kLiteral);
  for (auto it = std::sregex_iterator(source.begin(), source.end(), re); it != std::sregex_iterator(); ++it) {
    std::string key = platform::Trim(Unescape((*it)[1].str()));
    if (!key.empty()) found.insert(key);
  }
  return found;
}

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened yields
// an empty text.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The opening parenthesis has to follow the name, so GetResStringInContext is not picked up here;
// ContextLiterals handles it.
std::set<std::string> TranslatedLiterals(const std::string& source) {
  return Literals(source, R"(\b(?:GetResString|FormatResString|TranslateText|ErrorText))");
}

bool HasNonAscii(const std::string& text) {
  for (const char c : text) {
    // Plain char may be signed, and then the bytes of Chinese text in UTF-8 are negative and would
    // never compare as >= 0x80. 会, for example, starts with the byte E4.
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

std::set<std::string> RaisedLiterals(const std::string& source) {
  std::set<std::string> found;
  // The literal must be followed by a comma or a closing parenthesis, so Error(n, "text") matches
  // while Error(n, "text" + x) does not; that form is left to ConcatenatedLiterals.
  const std::regex re(std::string(R"(\bError\(\s*[\w:]+\s*,)") + kLiteral + R"(\s*[,)])");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), re); it != std::sregex_iterator(); ++it) {
    std::string key = platform::Trim(Unescape((*it)[1].str()));
    if (!key.empty() && HasNonAscii(key)) found.insert(key);
  }
  return found;
}

std::set<std::pair<std::string, std::string>> ContextLiterals(const std::string& source) {
  std::set<std::pair<std::string, std::string>> found;
  const std::regex re(std::string(R"(\bGetResStringInContext\()") + kLiteral + R"(\s*,)" + kLiteral);
  for (auto it = std::sregex_iterator(source.begin(), source.end(), re); it != std::sregex_iterator(); ++it) {
    // Only the text is trimmed. The context is kept exactly as written.
    found.emplace(Unescape((*it)[1].str()), platform::Trim(Unescape((*it)[2].str())));
  }
  return found;
}

std::set<std::string> ConcatenatedLiterals(const std::string& source) {
  std::set<std::string> found;
  const std::regex before(std::string(kLiteral) + R"(\s*\+)");
  const std::regex after(std::string(R"(\+)") + kLiteral);
  // Two passes, for a literal on either side of the plus sign. In a + "text" + b the same literal
  // is found by both, and the set keeps it once.
  for (const std::regex* re : {&before, &after}) {
    for (auto it = std::sregex_iterator(source.begin(), source.end(), *re); it != std::sregex_iterator(); ++it) {
      std::string text = Unescape((*it)[1].str());
      if (HasNonAscii(text)) found.insert(text);
    }
  }
  return found;
}

std::set<std::string> CaptionLiterals(const std::string& source) {
  return Literals(source, R"(\bSetCaption)");
}

SourceTexts CollectSourceTexts(const std::string& sourceRoot) {
  SourceTexts texts;
  const fs::path src = fs::path(sourceRoot) / "src";
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    // The iterator descends into all subfolders; directories and files with other extensions are
    // passed over and not counted in filesRead.
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string source = ReadFile(entry.path());
    ++texts.filesRead;
    texts.messages.merge(TranslatedLiterals(source));
    texts.messages.merge(RaisedLiterals(source));
    texts.inContext.merge(ContextLiterals(source));
    // The component's own folders; the host suite's stand-ins and the
    // launcher keep their own wording.
    const std::string folder = entry.path().parent_path().filename().string();
    if (folder == "platform" || folder == "contracts" || folder == "dialog" || folder == "localisation") {
      for (const std::string& text : ConcatenatedLiterals(source)) {
        texts.concatenated.insert(entry.path().filename().string() + ": " + text);
      }
    }
    // Looks at the immediate parent folder only, so a file in a subfolder of dialog would not
    // contribute captions.
    if (entry.path().parent_path().filename() == "dialog") {
      texts.captions.merge(CaptionLiterals(source));
    }
  }
  return texts;
}

std::string SourceRoot() {
  const char* resources = std::getenv("OSTREL_RESOURCE_DIR");
  // An empty value is treated like a missing one; otherwise the result would be an empty path and
  // the scan would start relative to the working directory.
  if (resources == nullptr || *resources == '\0') {
    throw std::runtime_error("OSTREL_RESOURCE_DIR is not set; run the test through ctest");
  }
  fs::path folder(resources);
  // For "tree/resources/" the file name is empty, and this step gives "tree/resources", whose
  // parent is "tree". Without it the function would return the resources folder itself.
  if (!folder.has_filename()) folder = folder.parent_path();  // a trailing '/'
  return folder.parent_path().string();
}

}  // namespace ostrel::localisation::testing
