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

std::string Unescape(const std::string& body) {
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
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

std::set<std::string> Literals(const std::string& source, const std::string& callPattern) {
  std::set<std::string> found;
  const std::regex re(callPattern + R"(\s*\()" + kLiteral);
  for (auto it = std::sregex_iterator(source.begin(), source.end(), re); it != std::sregex_iterator(); ++it) {
    std::string key = platform::Trim(Unescape((*it)[1].str()));
    if (!key.empty()) found.insert(key);
  }
  return found;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::set<std::string> TranslatedLiterals(const std::string& source) {
  return Literals(source, R"(\b(?:GetResString|FormatResString))");
}

std::set<std::string> CaptionLiterals(const std::string& source) {
  return Literals(source, R"(\bSetCaption)");
}

SourceTexts CollectSourceTexts(const std::string& sourceRoot) {
  SourceTexts texts;
  const fs::path src = fs::path(sourceRoot) / "src";
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string source = ReadFile(entry.path());
    ++texts.filesRead;
    texts.messages.merge(TranslatedLiterals(source));
    if (entry.path().parent_path().filename() == "dialog") {
      texts.captions.merge(CaptionLiterals(source));
    }
  }
  return texts;
}

std::string SourceRoot() {
  const char* resources = std::getenv("OSTREL_RESOURCE_DIR");
  if (resources == nullptr || *resources == '\0') {
    throw std::runtime_error("OSTREL_RESOURCE_DIR is not set; run the test through ctest");
  }
  fs::path folder(resources);
  if (!folder.has_filename()) folder = folder.parent_path();  // a trailing '/'
  return folder.parent_path().string();
}

}  // namespace ostrel::localisation::testing
