#include "app/script.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "app/echo.h"

namespace ostrel::app {

namespace {

using nlohmann::json;

// Names outside these two lists are refused while reading. A node's name has no such list and is
// taken as any string.
constexpr std::array kClickable = {"cmdOK", "cmdCancel", "chkMonth", "opt12", "opt13"};
constexpr std::array kSpinnable = {"udCurYear", "udCurPeriod"};

template <std::size_t N>
bool OneOf(const std::string& value, const std::array<const char*, N>& names) {
  return std::any_of(names.begin(), names.end(), [&](const char* name) { return value == name; });
}

void OnlyMembers(const json& object, const std::set<std::string>& allowed, int line) {
  for (const auto& [key, value] : object.items()) {
    if (!allowed.contains(key)) throw ScriptError(line, "unexpected member \"" + EchoOf(key) + "\"");
  }
}

std::string StringMember(const json& object, const char* key, int line) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) {
    throw ScriptError(line, std::string("\"") + key + "\" must be a string");
  }
  std::string text = it->get<std::string>();
  // A NUL ("\u0000") would cut the text short on its way into the dialog.
  if (text.find('\0') != std::string::npos)
    throw ScriptError(line, std::string("\"") + key + "\" holds a NUL character");
  return text;
}

// A whole number of the JSON text within [low, high]; a number beyond 64 bits
// or beyond the range is refused, never wrapped or cut to fit.
std::optional<int64_t> WholeNumberIn(const json& value, int64_t low, int64_t high) {
  // The parser holds 1.0 and 1e3 as floating point, and integers too large for 64 bits as well, so
  // all of these are refused here without rounding.
  if (!value.is_number_integer()) return std::nullopt;
  // Non-negative numbers are parsed as unsigned, and one above the int64_t range would wrap in the
  // get below, so it is compared unsigned first. This needs a high that is not negative, since the
  // cast would turn a negative one into a huge bound.
  if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(high)) return std::nullopt;
  const auto number = value.get<int64_t>();
  if (number < low || number > high) return std::nullopt;
  return number;
}

// Fills row, col and text for both edit and type. The caller must have found the key already,
// because at() throws on a missing one. A wrong shape leaves row and col empty and so gets the
// same message as a number out of range.
void Cell(const json& object, const char* key, Action& action, int line) {
  const json& cell = object.at(key);
  constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
  constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
  const auto row = cell.is_array() && cell.size() == 2 ? WholeNumberIn(cell[0], kLow, kHigh) : std::nullopt;
  const auto col = cell.is_array() && cell.size() == 2 ? WholeNumberIn(cell[1], kLow, kHigh) : std::nullopt;
  if (!row || !col) {
    throw ScriptError(line, std::string("\"") + key + "\" must be [ROW, COL], two whole numbers of 32 bits");
  }
  action.row = static_cast<int>(*row);
  action.col = static_cast<int>(*col);
  action.text = StringMember(object, "text", line);
}

// The line as JSON, refusing an object that gives one member twice: the
// reader would keep only the last, and the action would not be the one
// written.
json ParseLine(const std::string& text, int line) {
  std::vector<std::set<std::string>> open;
  bool repeated = false;
  std::string repeatedKey;
  const json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) {
      open.emplace_back();
    } else if (event == json::parse_event_t::object_end) {
      if (!open.empty()) open.pop_back();
    } else if (event == json::parse_event_t::key && !open.empty() &&
               !open.back().insert(parsed.get<std::string>()).second) {
      if (!repeated) repeatedKey = parsed.get<std::string>();
      repeated = true;
    }
    return true;
  };
  json object = json::parse(text, watch, false);
  if (object.is_discarded()) throw ScriptError(line, "malformed JSON");
  if (repeated) throw ScriptError(line, "member \"" + EchoOf(repeatedKey) + "\" is given twice");
  return object;
}

Action ReadAction(const json& object, int line) {
  if (!object.is_object()) throw ScriptError(line, "not a JSON object");
  Action action;
  action.line = line;
  if (object.contains("click")) {
    OnlyMembers(object, {"click"}, line);
    action.kind = Action::Kind::Click;
    action.name = StringMember(object, "click", line);
    if (!OneOf(action.name, kClickable)) {
      throw ScriptError(line, "unknown control \"" + EchoOf(action.name) + "\" to click");
    }
  } else if (object.contains("spin")) {
    OnlyMembers(object, {"spin", "by"}, line);
    action.kind = Action::Kind::Spin;
    action.name = StringMember(object, "spin", line);
    if (!OneOf(action.name, kSpinnable)) throw ScriptError(line, "unknown up-down \"" + EchoOf(action.name) + "\"");
    auto by = object.find("by");
    if (by == object.end() || !by->is_number_integer()) throw ScriptError(line, "\"by\" must be a whole number");
    const auto steps = WholeNumberIn(*by, -10000, 10000);
    if (!steps) throw ScriptError(line, "\"by\" is out of range (-10000 to 10000)");
    action.by = static_cast<int>(*steps);
  } else if (object.contains("node")) {
    OnlyMembers(object, {"node"}, line);
    action.kind = Action::Kind::Node;
    action.name = StringMember(object, "node", line);
  } else if (object.contains("edit")) {
    OnlyMembers(object, {"edit", "text"}, line);
    action.kind = Action::Kind::Edit;
    Cell(object, "edit", action, line);
  } else if (object.contains("type")) {
    OnlyMembers(object, {"type", "text"}, line);
    action.kind = Action::Kind::Type;
    Cell(object, "type", action, line);
  } else if (object.contains("answer")) {
    OnlyMembers(object, {"answer"}, line);
    action.kind = Action::Kind::Answer;
    const std::string answer = StringMember(object, "answer", line);
    if (answer == "yes") {
      action.answer = platform::MsgAnswer::Yes;
    } else if (answer == "no") {
      action.answer = platform::MsgAnswer::No;
    } else if (answer == "ok") {
      action.answer = platform::MsgAnswer::Ok;
    } else {
      throw ScriptError(line, "\"answer\" takes \"yes\", \"no\" or \"ok\"");
    }
  } else {
    const std::array<std::pair<const char*, Action::Kind>, 3> flags = {
        {{"activate", Action::Kind::Activate}, {"closebox", Action::Kind::CloseBox}, {"dump", Action::Kind::Dump}}};
    for (const auto& [key, kind] : flags) {
      if (!object.contains(key)) continue;
      OnlyMembers(object, {key}, line);
      if (object.at(key) != true) throw ScriptError(line, std::string("\"") + key + "\" takes true");
      action.kind = kind;
      return action;
    }
    throw ScriptError(line, "unknown action");
  }
  return action;
}

// Reads one line of at most kScriptLineLimit bytes; false at the end of the
// input. A longer line is refused before it is read whole: a device or a pipe
// may never end it.
bool ReadLine(std::istream& in, std::string& text, int line) {
  text.clear();
  for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
    if (c == '\n') return true;
    if (text.size() == kScriptLineLimit) {
      throw ScriptError(line, "is longer than " + std::to_string(kScriptLineLimit / (1024 * 1024)) + " MiB");
    }
    text += static_cast<char>(c);
  }
  return !text.empty();
}

}  // namespace

std::vector<Action> ReadScript(std::istream& in) {
  std::vector<Action> actions;
  std::string text;
  int line = 0;
  std::size_t read = 0;
  while (ReadLine(in, text, line + 1)) {
    ++line;
    read += text.size() + 1;
    if (read > kScriptLimit) {
      throw ScriptError(line, "ends past " + std::to_string(kScriptLimit / (1024 * 1024)) +
                                  " MiB, more than any script of a person's actions needs");
    }
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find('\0') != std::string::npos) throw ScriptError(line, "holds a NUL character");
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    actions.push_back(ReadAction(ParseLine(text, line), line));
  }
  return actions;
}

}  // namespace ostrel::app
