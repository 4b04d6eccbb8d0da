// "QrNotation.Notation": the host's message dialog. It shows its text under a
// title on the process's UI backend: recorded by the headless backend, a real
// dialog under the Qt front end.
#pragma once

#include <cstdint>
#include <string>

#include "contracts/host_component_interfaces.h"

namespace ostrel::host {

class Notation : public contracts::INotation {
 public:
  // Kept for callers that set it; 0, the only value the dialog passes, means no
  // limit, and the whole text is always shown.
  void SetMaxBuf(int16_t) override {}
  void SetText(const std::string& text) override { m_text = text; }
  // Answers Empty once the person has seen the message.
  platform::Variant ShowDialog(const std::string& title) override;

  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
};

}  // namespace ostrel::host
