// The dispatch side of _Application: what a host that binds late calls, the
// member looked up by name and invoked by DISPID with its arguments as
// values. The contracts are those of OstrelDispatchVtbl in ostrel_abi.h; the
// exports of libOstrel.so put these behind the object's vtable slots.
#pragma once

#include <cstdint>

#include "entry/application.h"
#include "entry/ostrel_abi.h"

namespace ostrel::entry {

OstrelResult DispatchGetTypeInfoCount(uint32_t* count) noexcept;
OstrelResult DispatchGetTypeInfo(uint32_t index, void** out) noexcept;
OstrelResult DispatchGetIDsOfNames(const char* const* names, uint32_t count, OstrelDispId* ids) noexcept;
// Runs application.WinShow for OSTREL_DISPID_WINSHOW with one string argument;
// like WinShow, it lets nothing out to the host.
OstrelResult DispatchInvoke(Application& application, OstrelDispId member, const OstrelVariant* args, uint32_t argCount,
                            OstrelVariant* result, uint32_t* argError) noexcept;

}  // namespace ostrel::entry
