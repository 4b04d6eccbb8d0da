// The build's declarations of its targets (ostrel_cc_library and
// ostrel_cc_binary, cmake/OstrelTargets.cmake, write them to
// ostrel_targets.txt in the build folder), and the layers they state: which
// folder may include which, and which file of the tree no target lists.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "include_graph.h"

namespace ostrel::layers {

// One declared target. Folders and files are paths from the top of the
// source tree ("src/platform", "src/platform/date.h").
struct Declaration {
  std::string name;
  std::string kind;  // STATIC, SHARED, MODULE, OBJECT, INTERFACE or EXECUTABLE
  bool testOnly = false;
  std::string folder;          // where it is declared
  std::set<std::string> deps;  // linked or included, public or private
  std::vector<std::string> hdrs;
  std::vector<std::string> srcs;
};

struct Declarations {
  std::vector<Declaration> targets;
  std::set<std::string> notBuilt;   // folders whose targets this build leaves out
  std::vector<std::string> errors;  // empty when the text is usable
};

// Blocks of "target NAME KIND [TESTONLY]" followed by "folder", "deps",
// "private_deps", "header_deps", "hdrs" and "srcs" lines, and lines
// "not_built FOLDER". Reports unknown lines, a target declared twice and a
// target without a folder.
Declarations ParseDeclarations(const std::string& text);

struct DerivedTable {
  LayerTable table;
  std::vector<std::string> errors;  // empty when the declarations describe a layering
};

// The arrows between the folders below tree (such as "src"), named from
// there: a target's folder, and the folder of each of its files, may include
// the folder of every declared target it depends on; a file in a subfolder
// of its target's folder may include that folder too. Targets declared
// elsewhere, and dependencies that are not declared targets (libraries of
// the system), draw no arrow. Reports a file outside its target's folder, a
// file two targets list, and every cycle of arrows.
DerivedTable DeriveLayerTable(const Declarations& declarations, const std::string& tree);

// One finding per .h file below root (the folder that tree names, such as
// the source tree's src/ for "src") that no target's HDRS lists, and per .cpp
// file that no target's SRCS lists, except in folders the build leaves out.
std::vector<std::string> FindUndeclaredFiles(const std::filesystem::path& root, const Declarations& declarations,
                                             const std::string& tree);

}  // namespace ostrel::layers
