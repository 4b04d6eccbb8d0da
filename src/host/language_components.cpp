/*
 * Registers factories for the four language components in the process-wide registry. Each factory
 * makes a new object per call, but LangInfo objects still agree on the language, because the
 * host's choice is a global behind them.
 */
#include "host/language_components.h"

#include "host/frm_res_loader.h"
#include "host/lang_info.h"
#include "host/msg_formatter.h"
#include "host/res_loader.h"
#include "platform/registry.h"

namespace ostrel::host {

void RegisterLanguageComponents() {
  auto& registry = platform::ComponentRegistry::Instance();
  registry.Register(contracts::kProgIdLangInfo, [] { return std::make_shared<LangInfo>(); });
  registry.Register(contracts::kProgIdResLoader, [] { return std::make_shared<ResLoader>(); });
  registry.Register(contracts::kProgIdMsgFormatter, [] { return std::make_shared<MsgFormatter>(); });
  registry.Register(contracts::kProgIdFrmResLoader, [] { return std::make_shared<FrmResLoader>(); });
}

}  // namespace ostrel::host
