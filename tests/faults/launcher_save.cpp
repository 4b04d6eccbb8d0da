/*
 * Runs the launcher as a child process and judges its run from the exit code, stderr and the
 * transcript, which holds one JSON object per line. SaveProblem demands a clean save and rejects a
 * line it can't parse, while CrashOutcomeProblem accepts several endings and leans on ToldText and
 * LastSaveStage, which skip such lines. Both judges return at the first problem found, so the
 * order of their checks decides which message a failing test shows.
 */
#include "launcher_save.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace ostrel::testing {

namespace {

ChildOptions LauncherOptions(const std::string& errorFile) {
  ChildOptions options;
  // Qt's offscreen platform lets the dialogs run on a machine without a display.
  options.environment = {"QT_QPA_PLATFORM=offscreen"};
  options.stderrFile = errorFile;
  return options;
}

}  // namespace

// The child starts in the initializer list and needs both paths, so m_script and m_errors must
// stay declared before m_child; they are then also destroyed after it.
LauncherSave::LauncherSave(const std::string& connectString, const std::string& script)
    : m_script(script),
      m_errors("", ".err"),
      m_child({OSTREL_LAUNCHER, "open", "--connect", connectString, "--lang", "chs", "--script", m_script.Path()},
              LauncherOptions(m_errors.Path())) {}

std::string SaveProblem(std::optional<int> code, const std::string& output, const std::string& errors,
                        bool datesChange) {
  if (!code) return "the launcher did not end within its time";
  if (*code != 0) return "exit " + std::to_string(*code) + ":\n" + output + errors;
  bool told = false;
  bool result = false;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // With exceptions off, bad JSON comes back as a discarded value; an empty line counts as bad
    // too.
    const auto event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_discarded() || !event.is_object()) return "not a transcript line: " + line;
    const std::string kind = event.value("event", "");
    if (kind == "ignored" || kind == "error") return "the run met " + line;
    if (kind == "msgbox") told = told || event.value("text", "") == "会计期间修改成功！";
    // Overwritten on each line, unlike `told`, so a msgbox after a true result makes it false
    // again.
    result = kind == "result" && event.value("WinShow", false);
  }
  if (told != datesChange) return (datesChange ? "no success box:\n" : "a success box for no change:\n") + output;
  if (!result) return "WinShow did not answer True last:\n" + output;
  return "";
}

std::string CrashOutcomeProblem(int code, const std::string& output, const std::string& errors) {
  const std::string all = output + errors;
  if (code < 0 || code > 2) return "the launcher ended with " + std::to_string(code) + ":\n" + all;
  // Looked for whatever the exit code, as UBSan by default reports and lets the program run on.
  if (errors.find("Sanitizer") != std::string::npos || errors.find("runtime error") != std::string::npos) {
    return "a sanitizer report:\n" + all;
  }
  // A raw text search: it matches only compact JSON, with no space after the colon.
  if (code == 1 && output.find("\"event\":\"notation\"") == std::string::npos &&
      output.find("\"event\":\"msgbox\"") == std::string::npos) {
    return "the save failed without a word to the person:\n" + all;
  }
  if (code == 2 && errors.find("ostrel: ") == std::string::npos) return "exit 2 without a reason:\n" + all;
  // The outcome of a commit whose connection broke is unknown, and the person
  // must hear so, never a plain failure; a run that said saved must have seen
  // its commit come back.
  const std::string stage = LastSaveStage(output);
  if (stage == "outcome unknown" && !ToldText(output, kUnknownOutcomeText)) {
    return "an unknown outcome not told as such:\n" + all;
  }
  if (code == 0 && stage != "committed") return "exit 0 without a committed save:\n" + all;
  return "";
}

bool ToldText(const std::string& output, const std::string& text) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const auto event = nlohmann::json::parse(line, nullptr, false);
    // A discarded parse is no object either, so a line cut short by a kill is passed over.
    if (!event.is_object()) continue;
    const std::string kind = event.value("event", "");
    if ((kind == "msgbox" || kind == "notation") && event.value("text", "") == text) return true;
  }
  return false;
}

std::string LastSaveStage(const std::string& output) {
  std::string stage;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const auto event = nlohmann::json::parse(line, nullptr, false);
    // Later save events replace earlier ones: begun, committing, rolled back gives "rolled back".
    if (event.is_object() && event.value("event", "") == "save") stage = event.value("stage", "");
  }
  return stage;
}

bool InsideSave(const std::string& output) {
  const std::string stage = LastSaveStage(output);
  return stage == "begun" || stage == "committing";
}

}  // namespace ostrel::testing
