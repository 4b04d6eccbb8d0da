#include "target_declarations.h"

#include <map>
#include <optional>
#include <sstream>

namespace ostrel::layers {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string ParentOf(const std::string& path) {
  return fs::path(path).parent_path().generic_string();
}

// "src/dialog" below tree "src" -> "dialog"; the tree itself -> ""; a path
// elsewhere -> nothing.
std::optional<std::string> BelowTree(const std::string& path, const std::string& tree) {
  if (path == tree) return std::string();
  if (path.size() > tree.size() && path.starts_with(tree) && path[tree.size()] == '/') {
    return path.substr(tree.size() + 1);
  }
  return std::nullopt;
}

bool IsOrIsBelow(const std::string& folder, const std::string& other) {
  return folder == other || (folder.starts_with(other) && folder.size() > other.size() && folder[other.size()] == '/');
}

bool LeftOut(const std::string& folder, const std::set<std::string>& notBuilt) {
  for (const auto& skipped : notBuilt) {
    if (IsOrIsBelow(folder, skipped)) return true;
  }
  return false;
}

}  // namespace

Declarations ParseDeclarations(const std::string& text) {
  Declarations parsed;
  std::set<std::string> names;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    const std::string key = words.front();
    words.erase(words.begin());
    const std::string where = "line " + std::to_string(number) + ": ";
    if (key == "not_built" && words.size() == 1) {
      parsed.notBuilt.insert(words.front());
      continue;
    }
    if (key == "target") {
      const bool testOnly = words.size() == 3 && words[2] == "TESTONLY";
      if (words.size() != 2 && !testOnly) {
        parsed.errors.push_back(where + "not \"target NAME KIND [TESTONLY]\": " + line);
        continue;
      }
      if (!names.insert(words[0]).second) parsed.errors.push_back(where + words[0] + " is declared twice");
      Declaration& target = parsed.targets.emplace_back();
      target.name = words[0];
      target.kind = words[1];
      target.testOnly = testOnly;
      continue;
    }
    if (parsed.targets.empty()) {
      parsed.errors.push_back(where + "\"" + key + "\" before any target");
      continue;
    }
    Declaration& target = parsed.targets.back();
    if (key == "folder" && words.size() == 1) {
      target.folder = words.front();
    } else if (key == "deps" || key == "private_deps" || key == "header_deps") {
      target.deps.insert(words.begin(), words.end());
    } else if (key == "hdrs") {
      target.hdrs.insert(target.hdrs.end(), words.begin(), words.end());
    } else if (key == "srcs") {
      target.srcs.insert(target.srcs.end(), words.begin(), words.end());
    } else {
      parsed.errors.push_back(where + "not a line of a declaration: " + line);
    }
  }
  for (const auto& target : parsed.targets) {
    if (target.folder.empty()) parsed.errors.push_back(target.name + " has no folder");
  }
  return parsed;
}

DerivedTable DeriveLayerTable(const Declarations& declarations, const std::string& tree) {
  DerivedTable derived;
  std::map<std::string, std::string> folderOf;  // target -> its folder below tree
  for (const auto& target : declarations.targets) {
    if (const auto folder = BelowTree(target.folder, tree)) folderOf[target.name] = *folder;
  }
  std::map<std::string, std::string> listedBy;  // file -> the target listing it
  for (const auto& target : declarations.targets) {
    const auto folder = BelowTree(target.folder, tree);
    if (!folder) continue;
    std::set<std::string> arrows;
    for (const auto& dep : target.deps) {
      if (folderOf.contains(dep)) arrows.insert(folderOf.at(dep));
    }
    derived.table[*folder].insert(arrows.begin(), arrows.end());
    for (const auto* files : {&target.hdrs, &target.srcs}) {
      for (const auto& file : *files) {
        const auto [other, fresh] = listedBy.emplace(file, target.name);
        if (!fresh) derived.errors.push_back(file + " is listed by " + other->second + " and by " + target.name);
        const auto fileFolder = BelowTree(ParentOf(file), tree);
        if (!fileFolder || !IsOrIsBelow(*fileFolder, *folder)) {
          derived.errors.push_back(target.name + " lists " + file + ", which is outside its folder " + target.folder);
          continue;
        }
        std::set<std::string>& below = derived.table[*fileFolder];
        below.insert(arrows.begin(), arrows.end());
        if (*fileFolder != *folder) below.insert(*folder);
      }
    }
  }
  for (auto& [folder, below] : derived.table) below.erase(folder);
  const std::vector<std::string> cycles = FindCycles(derived.table);
  derived.errors.insert(derived.errors.end(), cycles.begin(), cycles.end());
  return derived;
}

std::vector<std::string> FindUndeclaredFiles(const fs::path& root, const Declarations& declarations,
                                             const std::string& tree) {
  std::set<std::string> hdrs;
  std::set<std::string> srcs;
  for (const auto& target : declarations.targets) {
    hdrs.insert(target.hdrs.begin(), target.hdrs.end());
    srcs.insert(target.srcs.begin(), target.srcs.end());
  }
  std::set<std::string> files;  // sorted, so that findings come in a stable order
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) {
      files.insert(entry.path().lexically_relative(root).generic_string());
    }
  }
  std::vector<std::string> findings;
  for (const auto& file : files) {
    const std::string path = tree + "/" + file;
    if (LeftOut(ParentOf(path), declarations.notBuilt)) continue;
    const bool header = fs::path(file).extension() == ".h";
    if (!(header ? hdrs : srcs).contains(path)) {
      findings.push_back(file + " is in no target's " + (header ? "HDRS" : "SRCS"));
    }
  }
  return findings;
}

}  // namespace ostrel::layers
