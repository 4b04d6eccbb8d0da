// Registers every default host component under its ProgID in the process's
// component registry. A host calls it once before WinShow; registering again
// replaces the factories with equal ones. Components a host registers
// afterwards under the same ProgIDs take their place.
#pragma once

namespace ostrel::host {

void RegisterHostComponents();

}  // namespace ostrel::host
