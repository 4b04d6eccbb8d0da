// The include-graph check: which folders of a source tree include which, held
// against a table of allowed arrows (for this tree derived from the build's
// target declarations, target_declarations.h).
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ostrel::layers {

// Folder (a path below the source root, such as "dialog" or "engines/sqlite")
// -> the other folders it may include.
using LayerTable = std::map<std::string, std::set<std::string>>;

// One finding per cycle of arrows, each from its first folder in table order
// ("cycle: a -> b -> a").
std::vector<std::string> FindCycles(const LayerTable& table);

// Reads every .h and .cpp file below root and answers one finding per file in
// a folder the table lacks, per table folder that does not exist, and per
// `#include "..."` of a file in another folder that the table does not allow.
// An include names a file below root, or beside the including file; one that
// names neither (a library's header) is not judged, nor is a file in one of
// the folders leftOut (below root) or below one.
std::vector<std::string> CheckIncludeGraph(const std::filesystem::path& root, const LayerTable& table,
                                           const std::set<std::string>& leftOut = {});

// One finding per header file name that more than one folder below root
// holds, so that a name in an include or a message points at one header.
std::vector<std::string> FindSharedHeaderNames(const std::filesystem::path& root);

}  // namespace ostrel::layers
