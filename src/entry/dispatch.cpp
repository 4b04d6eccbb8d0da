/*
 * Lets a late-binding host reach WinShow: a name is turned into a DISPID, and that DISPID with one
 * string value into a call on the Application it is given. The functions keep nothing between
 * calls and report by result code. In each, a failed check returns before WinShow is reached.
 */
#include "entry/dispatch.h"

#include <string>
#include <string_view>

#include "platform/text.h"

namespace ostrel::entry {

namespace {

constexpr std::string_view kWinShowName = "WinShow";

OstrelVariant Empty() {
  OstrelVariant value{};
  value.type = OSTREL_VT_EMPTY;
  return value;
}

// b is mapped by hand because OSTREL_VARIANT_TRUE is -1; a C++ true stored directly would read as
// 1.
OstrelVariant Boolean(bool b) {
  OstrelVariant value{};
  value.type = OSTREL_VT_BOOL;
  value.value.boolean = b ? OSTREL_VARIANT_TRUE : OSTREL_VARIANT_FALSE;
  return value;
}

}  // namespace

OstrelResult DispatchGetTypeInfoCount(uint32_t* count) noexcept {
  if (!count) return OSTREL_E_POINTER;
  *count = 0;
  return OSTREL_S_OK;
}

OstrelResult DispatchGetTypeInfo(uint32_t, void** out) noexcept {
  if (!out) return OSTREL_E_POINTER;
  *out = nullptr;
  return OSTREL_DISP_E_BADINDEX;
}

OstrelResult DispatchGetIDsOfNames(const char* const* names, uint32_t count, OstrelDispId* ids) noexcept {
  if (!names || !ids) return OSTREL_E_POINTER;
  if (count == 0) return OSTREL_E_INVALIDARG;
  // The host's names are ASCII, as the members' are; other letters compare exactly.
  const bool known = names[0] && platform::EqualsNoCase(names[0], kWinShowName);
  // With names {"winshow", "x"}, ids becomes {OSTREL_DISPID_WINSHOW, OSTREL_DISPID_UNKNOWN} and
  // the call still answers unknown name, since one name of the two was not found.
  ids[0] = known ? OSTREL_DISPID_WINSHOW : OSTREL_DISPID_UNKNOWN;
  for (uint32_t i = 1; i < count; ++i) ids[i] = OSTREL_DISPID_UNKNOWN;
  return known && count == 1 ? OSTREL_S_OK : OSTREL_DISP_E_UNKNOWNNAME;
}

OstrelResult DispatchInvoke(Application& application, OstrelDispId member, const OstrelVariant* args, uint32_t argCount,
                            OstrelVariant* result, uint32_t* argError) noexcept {
  // Set before the checks, so that each early return leaves the host a defined, empty value.
  if (result) *result = Empty();
  if (member != OSTREL_DISPID_WINSHOW) return OSTREL_DISP_E_MEMBERNOTFOUND;
  if (argCount != 1) return OSTREL_DISP_E_BADPARAMCOUNT;
  if (!args) return OSTREL_E_POINTER;
  if (args[0].type != OSTREL_VT_STRING) {
    // The index is 0 because the member takes a single argument.
    if (argError) *argError = 0;
    return OSTREL_DISP_E_TYPEMISMATCH;
  }
  bool saved = false;
  try {
    const char* sToParse = args[0].value.string;
    saved = application.WinShow(sToParse ? std::string(sToParse) : std::string());
  } catch (...) {
    // Only the copy of the string can fail here; WinShow itself never throws.
    return OSTREL_E_OUTOFMEMORY;
  }
  if (result) *result = Boolean(saved);
  return OSTREL_S_OK;
}

}  // namespace ostrel::entry
