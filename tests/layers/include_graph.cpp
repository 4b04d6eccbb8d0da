#include "include_graph.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>

namespace ostrel::layers {
namespace {

namespace fs = std::filesystem;

std::string Join(const std::set<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : " ") + item;
  return out.empty() ? "nothing" : out;
}

// Compares the paths as text without touching the disk, so both must be spelled from the same
// starting point.
std::string FolderOf(const fs::path& file, const fs::path& root) {
  return file.parent_path().lexically_relative(root).generic_string();
}

bool IsLeftOut(const std::string& folder, const std::set<std::string>& leftOut) {
  return std::any_of(leftOut.begin(), leftOut.end(),
                     [&](const std::string& out) { return folder == out || folder.starts_with(out + "/"); });
}

}  // namespace

// Depth-first search; each back edge closes one cycle.
std::vector<std::string> FindCycles(const LayerTable& table) {
  std::vector<std::string> errors;
  enum class Mark { kNew, kOnPath, kDone };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& folder) {
    marks[folder] = Mark::kOnPath;
    path.push_back(folder);
    for (const auto& below : table.at(folder)) {
      if (!table.contains(below)) continue;  // no folder of the table, no cycle through it
      if (marks[below] == Mark::kOnPath) {
        std::string cycle;
        for (auto it = std::find(path.begin(), path.end(), below); it != path.end(); ++it) cycle += *it + " -> ";
        errors.push_back("cycle: " + cycle + below);
      } else if (marks[below] == Mark::kNew) {
        visit(below);
      }
    }
    path.pop_back();
    marks[folder] = Mark::kDone;
  };
  for (const auto& [folder, below] : table) {
    if (marks[folder] == Mark::kNew) visit(folder);
  }
  return errors;
}

std::vector<std::string> CheckIncludeGraph(const fs::path& sourceRoot, const LayerTable& table,
                                           const std::set<std::string>& leftOut) {
  const fs::path root = fs::weakly_canonical(sourceRoot);  // so that a resolved include compares with it
  std::vector<std::string> findings;
  for (const auto& [folder, below] : table) {
    if (!fs::is_directory(root / folder)) findings.push_back("folder " + folder + " in the table does not exist");
  }
  std::set<fs::path> files;  // sorted, so that findings come in a stable order
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.insert(entry.path());
  }
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  for (const auto& file : files) {
    const std::string name = file.lexically_relative(root).generic_string();
    const std::string folder = FolderOf(file, root);
    if (IsLeftOut(folder, leftOut)) continue;
    const auto layer = table.find(folder);
    if (layer == table.end()) {
      findings.push_back(name + ": folder " + (folder.empty() ? "(the root)" : folder) + " is not in the table");
      continue;
    }
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch match;
      if (!std::regex_search(line, match, kInclude)) continue;
      const fs::path spelled = match[1].str();
      fs::path target = root / spelled;
      if (!fs::is_regular_file(target)) target = file.parent_path() / spelled;
      if (!fs::is_regular_file(target)) continue;  // a library's header
      const std::string other = FolderOf(fs::weakly_canonical(target), root);
      if (other == folder || layer->second.contains(other)) continue;
      findings.push_back(name + ":" + std::to_string(number) + " includes \"" + spelled.generic_string() +
                         "\" of folder " + other + "; " + folder + " may include " + Join(layer->second));
    }
  }
  return findings;
}

std::vector<std::string> FindSharedHeaderNames(const fs::path& root) {
  std::map<std::string, std::set<std::string>> folders;  // file name -> folders holding it
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".h") {
      // The root needs no canonical form here, as the iterator spells each entry with the same
      // prefix it was given.
      folders[entry.path().filename().string()].insert(FolderOf(entry.path(), root));
    }
  }
  std::vector<std::string> findings;
  for (const auto& [name, holders] : folders) {
    if (holders.size() > 1) findings.push_back(name + " is in " + Join(holders));
  }
  return findings;
}

}  // namespace ostrel::layers
