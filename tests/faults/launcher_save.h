// The launcher `ostrel` on a script of a person's actions, in a process of its
// own, for the kill test: the run, its transcript and stderr kept apart, and
// the judgement of how it ended.
#pragma once

#include <optional>
#include <string>

#include "support/child_process.h"
#include "support/temp_files.h"

namespace ostrel::testing {

// The launcher on the script. The transcript is its standard output alone;
// standard error is kept apart for a failure message.
class LauncherSave {
 public:
  LauncherSave(const std::string& connectString, const std::string& script);
  ChildProcess& Child() { return m_child; }
  std::string Errors() const { return m_errors.Text(); }

 private:
  TempFile m_script;
  TempFile m_errors;
  ChildProcess m_child;
};

// Empty when the run saved as a person would see it: WinShow True, nothing
// ignored, no error, and the success box exactly when the dates changed (a
// save that finds its dates already stored writes the ledger's entries
// without the box); else what went wrong.
std::string SaveProblem(std::optional<int> code, const std::string& output, const std::string& errors,
                        bool datesChange = true);

// Empty when a launcher whose server crashed under it ended as it should:
// by itself (no signal, no sanitizer report) and either saved, or told the
// person (exit 1), or stopped on a box the script had no answer for, naming
// it (exit 2: the crash came while the dialog opened).
// Also wrong: a save whose last stage is "outcome unknown" without the
// person told so, and exit 0 without a committed save.
std::string CrashOutcomeProblem(int code, const std::string& output, const std::string& errors);

// The text a save tells when its connection broke during COMMIT.
inline constexpr const char* kUnknownOutcomeText =
    "提交保存时与数据库的连接中断，无法确定是否已保存。请重新打开对话框查看结果。";
// True when a message box or a notation of the transcript showed `text`.
bool ToldText(const std::string& output, const std::string& text);

// The stage of the last save event in a transcript ("begun", "committing",
// "committed", "rolled back", "outcome unknown"); empty when no save began.
std::string LastSaveStage(const std::string& output);
// True when the transcript ends inside a save's transaction: it began and
// had not ended when the run stopped.
bool InsideSave(const std::string& output);

}  // namespace ostrel::testing
