#include "contracts/save_stages.h"

#include <atomic>

namespace ostrel::contracts {

namespace {

std::atomic<SaveStageObserver> g_stageObserver{nullptr};

}  // namespace

void SetSaveStageObserver(SaveStageObserver observer) {
  g_stageObserver = observer;
}

void ReportSaveStage(SaveStage stage) noexcept {
  if (SaveStageObserver observer = g_stageObserver.load()) observer(stage);
}

}  // namespace ostrel::contracts
