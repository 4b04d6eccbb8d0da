// The module-wide caches of mdlLanguage. They live as long as the component is
// loaded; ResetForTests empties them. Only the host's user-interface thread
// uses them, so they carry no lock.
#pragma once

#include <memory>

#include "contracts/host_component_interfaces.h"

namespace ostrel::localisation::detail {

struct ModuleState {
  int m_iLanguage = 0;  // 0: not determined yet
  std::shared_ptr<contracts::IResLoader> m_oResLoader;
  std::shared_ptr<contracts::IMsgFormatter> MsgFormatter;
  std::shared_ptr<contracts::IFrmResLoader> m_oFrmResLoader;
};

ModuleState& State() noexcept;

}  // namespace ostrel::localisation::detail
