// What a host does before it calls WinShow, for the tests of the entry object:
// the default host components registered (inside an override that puts the
// registry back), the host language Simplified Chinese, and a headless screen
// whose message boxes answer from a queue.
#pragma once

#include <gtest/gtest.h>

#include "host/host_components.h"
#include "host/lang_info.h"
#include "host/language_components.h"
#include "localisation/mdl_language.h"
#include "platform/headless_ui.h"
#include "platform/registry.h"
#include "platform/ui_backend.h"

namespace ostrel::testing {

class HostSetup {
 public:
  HostSetup() {
    host::RegisterHostComponents();
    host::RegisterLanguageComponents();
    host::SetHostLanguage("chs");
    localisation::ResetForTests();
  }
  ~HostSetup() {
    host::SetHostLanguage("");
    localisation::ResetForTests();
  }
  HostSetup(const HostSetup&) = delete;
  HostSetup& operator=(const HostSetup&) = delete;

  std::size_t Count(platform::UiEvent::Kind kind) const {
    std::size_t n = 0;
    for (const auto& event : ui.Events()) n += event.kind == kind ? 1 : 0;
    return n;
  }

  platform::HeadlessUi ui;

 private:
  platform::ScopedRegistryOverride m_registry;  // before the registrations above run
  platform::ScopedUi m_scopedUi{ui};
};

}  // namespace ostrel::testing
