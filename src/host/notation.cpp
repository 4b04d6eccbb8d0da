/*
 * Shows the stored text through the process's UI backend and answers Empty.
 */
#include "host/notation.h"

#include "platform/ui_backend.h"

namespace ostrel::host {

platform::Variant Notation::ShowDialog(const std::string& title) {
  platform::Ui().ShowNotation(title, m_text);
  return {};
}

}  // namespace ostrel::host
