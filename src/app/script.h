// A script of a person's actions: JSON Lines, one object a line, each object
// one action (see docs/scripting.md). Blank lines are skipped; line numbers
// count every line of the file from 1.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui_backend.h"

namespace ostrel::app {

struct Action {
  enum class Kind { Click, Spin, Node, Edit, Type, Answer, Activate, CloseBox, Dump };
  int line = 0;
  Kind kind = Kind::Dump;
  std::string name;  // Click: the control; Spin: the up-down; Node: the key
  int by = 0;        // Spin
  int row = 0;       // Edit, Type
  int col = 0;
  std::string text;  // Edit, Type
  platform::MsgAnswer answer = platform::MsgAnswer::Ok;
};

// A line that cannot be read: what the run stops with.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), m_line(line) {}
  int Line() const { return m_line; }

 private:
  int m_line;
};

// Every action of the script, or ScriptError for the first line that is not
// a well-formed action: malformed JSON, not an object, an unknown action or
// control, a missing or wrongly typed member, a member the action does not
// take or gives twice, a number out of its range, a NUL character, a line
// longer than kScriptLineLimit or a script longer than kScriptLimit. Names
// the line repeats are shortened (app/echo.h).
inline constexpr std::size_t kScriptLineLimit = 1024 * 1024;
inline constexpr std::size_t kScriptLimit = 16 * 1024 * 1024;
std::vector<Action> ReadScript(std::istream& in);

}  // namespace ostrel::app
