#include "platform/ui_backend.h"

#include <atomic>

#include "platform/headless_ui.h"

namespace ostrel::platform {

namespace {

std::atomic<UiBackend*> g_backend{nullptr};

// With no answers queued, every message box of the default backend fails
// loudly instead of waiting for a person who is not there.
UiBackend& DefaultUi() {
  static HeadlessUi ui;
  return ui;
}

}  // namespace

UiBackend& Ui() {
  UiBackend* backend = g_backend.load();
  return backend != nullptr ? *backend : DefaultUi();
}

void SetUi(UiBackend* backend) {
  g_backend.store(backend);
}

ScopedUi::ScopedUi(UiBackend& backend) : m_previous(g_backend.exchange(&backend)) {}

ScopedUi::~ScopedUi() {
  g_backend.store(m_previous);
}

}  // namespace ostrel::platform
