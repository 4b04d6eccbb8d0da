// Registration of the host's language components: "VexaLangInfo.LangInfo",
// "VexaResLoader.Loader", MsgFormatter and "Lumora.FrmResLoader".
#pragma once

namespace ostrel::host {

// Registers the four components in platform::ComponentRegistry under their
// ProgIDs, replacing earlier registrations of the same ProgIDs.
void RegisterLanguageComponents();

}  // namespace ostrel::host
