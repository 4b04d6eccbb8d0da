// The include-graph check: which folders of a source tree include which, held
// against a table of allowed arrows (src/layers.txt for this tree).
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ostrel::layers {

// Folder (a path below the source root, such as "dialog" or "storage/sqlite")
// -> the other folders it may include.
using LayerTable = std::map<std::string, std::set<std::string>>;

struct ParsedTable {
  LayerTable table;
  std::vector<std::string> errors;  // empty when the table is usable
};

// One "folder: other other ..." line per folder; blank lines and lines
// starting with "#" are ignored. Reports malformed and repeated lines, arrows
// to folders the table does not list, and every cycle of arrows.
ParsedTable ParseLayerTable(const std::string& text);

// Reads every .h and .cpp file below root and answers one finding per file in
// a folder the table lacks, per table folder that does not exist, and per
// `#include "..."` of a file in another folder that the table does not allow.
// An include names a file below root, or beside the including file; one that
// names neither (a library's header) is not judged.
std::vector<std::string> CheckIncludeGraph(const std::filesystem::path& root, const LayerTable& table);

// One finding per header file name that more than one folder below root
// holds, so that a name in an include or a message points at one header.
std::vector<std::string> FindSharedHeaderNames(const std::filesystem::path& root);

}  // namespace ostrel::layers
