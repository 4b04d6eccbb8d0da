#include "contracts/save_preview.h"

#include <atomic>

namespace ostrel::contracts {

namespace {

std::atomic<SavePreviewObserver> g_previewObserver{nullptr};

}  // namespace

void SetSavePreviewObserver(SavePreviewObserver observer) {
  g_previewObserver = observer;
}

SavePreviewObserver CurrentSavePreviewObserver() {
  return g_previewObserver.load();
}

}  // namespace ostrel::contracts
