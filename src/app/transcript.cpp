/*
 * Records a run as JSON Lines: each event becomes one object, and all of them leave through
 * Transcript::Write. Dialog events and script results arrive as direct calls, while save stages
 * and save previews come from observers that are plain functions without a context argument. For
 * those, SaveStagesInTranscript and SavePreviewsInTranscript keep the target in globals of this
 * file for as long as they live. Only one object of each of these two classes should exist at a
 * time, since the destructor of any of them clears the shared globals.
 */
#include "app/transcript.h"

#include <optional>
#include <utility>

#include "app/journal_report.h"
#include "platform/controls.h"
#include "platform/error.h"
#include "platform/period_grid.h"

namespace ostrel::app {

namespace {

using json = nlohmann::ordered_json;

const char* IconName(platform::MsgIcon icon) {
  switch (icon) {
    case platform::MsgIcon::Warning:
      return "warning";
    case platform::MsgIcon::Question:
      return "question";
    case platform::MsgIcon::Information:
      return "information";
    case platform::MsgIcon::None:
      return "none";
  }
  // Reached only by a value outside the named enumerators; AnswerName ends the same way.
  return "none";
}

const char* AnswerName(platform::MsgAnswer answer) {
  switch (answer) {
    case platform::MsgAnswer::Yes:
      return "yes";
    case platform::MsgAnswer::No:
      return "no";
    case platform::MsgAnswer::Ok:
      return "ok";
  }
  return "ok";
}

std::string EndDate(const platform::Variant& data) {
  // Empty, null and unconvertible data all give an empty text, so one bad cell does not cost the
  // whole state dump.
  if (data.IsEmpty() || data.IsNull()) return "";
  try {
    return data.ToText();
  } catch (const platform::Error&) {
    return "";
  }
}

json TreeState(platform::TreeView& tree) {
  json nodes = json::array();
  platform::TreeNodes& items = tree.Nodes();
  for (int i = 1; i <= items.Count(); ++i) {
    platform::TreeNode& node = items.Item(i);
    // A selected node reports its selected image if it has one; otherwise the normal image stands
    // for both states.
    const std::string& image = node.Selected() && !node.SelectedImage().empty() ? node.SelectedImage() : node.Image();
    nodes.push_back({{"key", node.Key()}, {"text", node.Text()}, {"selected", node.Selected()}, {"image", image}});
  }
  return {{"name", tree.Name()},
          {"tag", tree.Tag()},
          {"visible", tree.Visible()},
          {"enabled", tree.Enabled()},
          {"nodes", nodes}};
}

json GridState(platform::PeriodGrid& grid) {
  json rows = json::array();
  // Rows start at 2, the same numbering the script's Edit and Type use, so grid row 5 is rows[3]
  // in the output. The end date has no cell of its own here: it is the data behind the start cell
  // in column 2.
  for (int32_t row = 2; row <= grid.RowCount(); ++row) {
    platform::GridCell period = grid.Cell(row, 1);
    platform::GridCell start = grid.Cell(row, 2);
    rows.push_back({{"period", period.CellText()},
                    {"start", start.CellText()},
                    {"end", EndDate(start.CellData())},
                    {"locked", start.CellLocked()},
                    {"marked", start.CellMarked()}});
  }
  return {{"name", grid.Name()}, {"enabled", grid.Enabled()}, {"editing", grid.IsEditing()}, {"rows", rows}};
}

std::string StateKey(const platform::Control& control) {
  // A negative index means a plain name. Otherwise the index is appended, as in "(2)", because
  // controls sharing a name would overwrite each other's entry in the state object.
  if (control.Index() < 0) return control.Name();
  return control.Name() + "(" + std::to_string(control.Index()) + ")";
}

}  // namespace

// The tree and the grid go under the fixed keys "tree" and "grid", so a form is expected to hold
// one of each; the other controls are keyed by StateKey. The json alias is ordered_json, so
// members print in the order they are added.
json FormState(const platform::Form& form) {
  json state = {{"event", "state"}, {"caption", form.Caption()}};
  for (platform::Control* control : form.Controls()) {
    if (auto* tree = dynamic_cast<platform::TreeView*>(control); tree != nullptr) {
      state["tree"] = TreeState(*tree);
      continue;
    }
    if (auto* grid = dynamic_cast<platform::PeriodGrid*>(control); grid != nullptr) {
      state["grid"] = GridState(*grid);
      continue;
    }
    json entry = {{"enabled", control->Enabled()}};
    if (auto* box = dynamic_cast<platform::TextBox*>(control); box != nullptr) {
      entry["text"] = box->Text();
      entry["tag"] = box->Tag();
    } else if (auto* upDown = dynamic_cast<platform::UpDown*>(control); upDown != nullptr) {
      entry["min"] = upDown->Min();
      entry["max"] = upDown->Max();
    } else if (auto* check = dynamic_cast<platform::CheckBox*>(control); check != nullptr) {
      entry["value"] = check->Value();
    } else if (auto* option = dynamic_cast<platform::OptionButton*>(control); option != nullptr) {
      entry["value"] = option->Value();
    }
    if (control->HasCaption()) entry["caption"] = control->Caption();
    state[StateKey(*control)] = entry;
  }
  return state;
}

// Indent -1 puts the object on one line, and line breaks inside texts are escaped, so one event is
// exactly one line. The flush after each event hands it on at once, so the events so far are not
// left in the buffer if the run ends abruptly.
void Transcript::Write(const json& event) {
  // Invalid UTF-8 from a database text is replaced, not a reason to stop.
  *m_out << event.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
  m_out->flush();
}

void Transcript::UiEvent(const platform::UiEvent& event) {
  using Kind = platform::UiEvent::Kind;
  // Kinds other than the two handled here write nothing.
  if (event.kind == Kind::MessageBox) {
    Write({{"event", "msgbox"},
           {"title", event.title},
           {"text", event.text},
           {"icon", IconName(event.icon)},
           {"buttons", event.buttons == platform::MsgButtons::YesNo ? "yesno" : "ok"},
           {"answer", AnswerName(event.answer)}});
  } else if (event.kind == Kind::Notation) {
    Write({{"event", "notation"}, {"title", event.title}, {"text", event.text}});
  }
}

void Transcript::Ignored(int line, const std::string& why) {
  Write({{"event", "ignored"}, {"line", line}, {"why", why}});
}

void Transcript::Error(int line, int32_t number, const std::string& description) {
  Write({{"event", "error"}, {"line", line}, {"number", number}, {"text", description}});
}

void Transcript::State(const platform::Form& form) {
  Write(FormState(form));
}

void Transcript::Save(contracts::SaveStage stage) noexcept {
  // Stays "begun" for Begun and for a value outside the named enumerators.
  const char* name = "begun";
  switch (stage) {
    case contracts::SaveStage::Begun:
      break;
    case contracts::SaveStage::Committing:
      name = "committing";
      break;
    case contracts::SaveStage::Committed:
      name = "committed";
      break;
    case contracts::SaveStage::RolledBack:
      name = "rolled back";
      break;
    case contracts::SaveStage::OutcomeUnknown:
      name = "outcome unknown";
      break;
  }
  try {
    Write({{"event", "save"}, {"stage", name}});
  } catch (...) {
    // A transcript that cannot be written must not change the save.
  }
}

namespace {
Transcript* g_saveTranscript = nullptr;
void WriteSaveStage(contracts::SaveStage stage) noexcept {
  // With no SaveStagesInTranscript alive the stage is dropped.
  if (g_saveTranscript != nullptr) g_saveTranscript->Save(stage);
}
}  // namespace

SaveStagesInTranscript::SaveStagesInTranscript(Transcript& transcript) {
  // The target is set before the observer is installed, and the destructor goes the other way
  // round, so the observer is not installed while the pointer is null.
  g_saveTranscript = &transcript;
  contracts::SetSaveStageObserver(WriteSaveStage);
}

SaveStagesInTranscript::~SaveStagesInTranscript() {
  contracts::SetSaveStageObserver(nullptr);
  g_saveTranscript = nullptr;
}

namespace {

// A missing value becomes null, which keeps it apart from a stored empty text.
json StoredJson(const contracts::StoredText& text) {
  return text ? json(*text) : json(nullptr);
}

// Every period row and profile entry, as stored.
json StateJson(const contracts::JournalState& state) {
  json periods = json::array();
  for (const auto& [key, bounds] : state.periods) {
    periods.push_back({{"year", key.first},
                       {"period", key.second},
                       {"start", StoredJson(bounds.start)},
                       {"end", StoredJson(bounds.end)}});
  }
  json profile = json::array();
  for (const auto& [key, value] : state.profile) {
    profile.push_back({{"category", key.first}, {"key", key.second}, {"value", StoredJson(value)}});
  }
  return {{"periods", std::move(periods)}, {"profile", std::move(profile)}};
}

}  // namespace

void Transcript::Preview(const contracts::SavePreview& preview, const LauncherTexts& texts) noexcept {
  // The try covers building the JSON as well as writing it: an exception leaving this noexcept
  // function would end the process. An absent multiplier or journal is written as null, so the
  // members are the same in every preview.
  try {
    Write({{"event", "preview"},
           {"before", StateJson(preview.before)},
           {"after", StateJson(preview.after)},
           {"multiplier", preview.multiplier ? json(*preview.multiplier) : json(nullptr)},
           {"journal", preview.journal ? json(JournalEntryJson(*preview.journal, texts)) : json(nullptr)}});
  } catch (...) {
    // A transcript that cannot be written must not change the save.
  }
}

namespace {
Transcript* g_previewTranscript = nullptr;
std::optional<LauncherTexts> g_previewTexts;
void WritePreview(const contracts::SavePreview& preview) noexcept {
  if (g_previewTranscript != nullptr) g_previewTranscript->Preview(preview, *g_previewTexts);
}
}  // namespace

SavePreviewsInTranscript::SavePreviewsInTranscript(Transcript& transcript, LauncherTexts texts) {
  // The texts are moved into the global, so the observer does not depend on an object of the
  // caller. They are set before the pointer, because WritePreview tests only the pointer and then
  // dereferences the texts.
  g_previewTexts.emplace(std::move(texts));
  g_previewTranscript = &transcript;
  contracts::SetSavePreviewObserver(WritePreview);
}

SavePreviewsInTranscript::~SavePreviewsInTranscript() {
  // The observer goes first and the texts last, so no preview can arrive while they are being
  // cleared.
  contracts::SetSavePreviewObserver(nullptr);
  g_previewTranscript = nullptr;
  g_previewTexts.reset();
}

void Transcript::Result(bool winShow) {
  Write({{"event", "result"}, {"WinShow", winShow}});
}

}  // namespace ostrel::app
