// The transcript of a scripted run: one JSON object a line on the stream,
// written as things happen (see docs/scripting.md).
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "app/launcher_texts.h"
#include "contracts/save_preview.h"
#include "contracts/save_scope.h"
#include "platform/form.h"
#include "platform/headless_ui.h"

namespace ostrel::app {

class Transcript {
 public:
  explicit Transcript(std::ostream& out) : m_out(&out) {}
  void Write(const nlohmann::ordered_json& event);
  // msgbox and notation; the headless backend's other events are not shown.
  void UiEvent(const platform::UiEvent& event);
  void Ignored(int line, const std::string& why);
  void Error(int line, int32_t number, const std::string& description);
  void State(const platform::Form& form);
  void Result(bool winShow);
  void Save(contracts::SaveStage stage) noexcept;
  // The journal entry's texts in the language of `texts`, as history tells it.
  void Preview(const contracts::SavePreview& preview, const LauncherTexts& texts) noexcept;

 private:
  std::ostream* m_out;
};

// Writes every stage of a save's transaction into `transcript` while the
// object lives (one at a time in a process).
class SaveStagesInTranscript {
 public:
  explicit SaveStagesInTranscript(Transcript& transcript);
  ~SaveStagesInTranscript();
  SaveStagesInTranscript(const SaveStagesInTranscript&) = delete;
  SaveStagesInTranscript& operator=(const SaveStagesInTranscript&) = delete;
};

// Makes every save a dry run while the object lives (one at a time in a
// process): each writes a `preview` event into `transcript` and rolls back.
class SavePreviewsInTranscript {
 public:
  SavePreviewsInTranscript(Transcript& transcript, LauncherTexts texts);
  ~SavePreviewsInTranscript();
  SavePreviewsInTranscript(const SavePreviewsInTranscript&) = delete;
  SavePreviewsInTranscript& operator=(const SavePreviewsInTranscript&) = delete;
};

// Every control of the form as the person sees it, and the window's caption.
nlohmann::ordered_json FormState(const platform::Form& form);

}  // namespace ostrel::app
