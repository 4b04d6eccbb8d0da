/* The public binary interface of libOstrel.so, for hosts written in C or C++.
 *
 * A host loads the library with dlopen, takes DllGetClassObject with dlsym,
 * asks it for the class factory of OSTREL_CLSID_Application, creates the
 * Application object through the factory's CreateInstance and calls WinShow
 * through the object's vtable. A host that binds late asks the same object for
 * OSTREL_IID_IDispatch instead, looks "WinShow" up by name and invokes it by
 * DISPID. Every object carries a reference count: each
 * pointer handed out has been AddRef'ed once and is given back with Release.
 * DllCanUnloadNow answers OSTREL_S_OK only while no object (factories
 * included) is alive and the server is not locked through LockServer.
 *
 * Calls are made on the host's user-interface thread; WinShow runs a modal
 * dialog and returns when it has closed. No call lets an exception or a C++
 * object cross this boundary. Strings are UTF-8.
 */
#ifndef OSTREL_ABI_H
#define OSTREL_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define OSTREL_ABI_EXPORT __attribute__((visibility("default")))
#define OSTREL_ABI_UNUSED __attribute__((unused))
#else
#define OSTREL_ABI_EXPORT
#define OSTREL_ABI_UNUSED
#endif

#ifdef __cplusplus
#define OSTREL_ABI_CAST(type, value) (static_cast<type>(value))
#else
#define OSTREL_ABI_CAST(type, value) ((type)(value))
#endif

typedef int32_t OstrelResult;

/* Result codes, kept at the values hosts of in-process servers know. */
#define OSTREL_S_OK OSTREL_ABI_CAST(OstrelResult, 0)
#define OSTREL_S_FALSE OSTREL_ABI_CAST(OstrelResult, 1)
#define OSTREL_E_NOTIMPL OSTREL_ABI_CAST(OstrelResult, 0x80004001u)
#define OSTREL_E_NOINTERFACE OSTREL_ABI_CAST(OstrelResult, 0x80004002u)
#define OSTREL_E_POINTER OSTREL_ABI_CAST(OstrelResult, 0x80004003u)
#define OSTREL_E_FAIL OSTREL_ABI_CAST(OstrelResult, 0x80004005u)
#define OSTREL_E_UNEXPECTED OSTREL_ABI_CAST(OstrelResult, 0x8000FFFFu)
#define OSTREL_E_OUTOFMEMORY OSTREL_ABI_CAST(OstrelResult, 0x8007000Eu)
#define OSTREL_E_INVALIDARG OSTREL_ABI_CAST(OstrelResult, 0x80070057u)
#define OSTREL_CLASS_E_NOAGGREGATION OSTREL_ABI_CAST(OstrelResult, 0x80040110u)
#define OSTREL_CLASS_E_CLASSNOTAVAILABLE OSTREL_ABI_CAST(OstrelResult, 0x80040111u)
#define OSTREL_SELFREG_E_TYPELIB OSTREL_ABI_CAST(OstrelResult, 0x80040200u)
#define OSTREL_SELFREG_E_CLASS OSTREL_ABI_CAST(OstrelResult, 0x80040201u)
#define OSTREL_DISP_E_MEMBERNOTFOUND OSTREL_ABI_CAST(OstrelResult, 0x80020003u)
#define OSTREL_DISP_E_TYPEMISMATCH OSTREL_ABI_CAST(OstrelResult, 0x80020005u)
#define OSTREL_DISP_E_UNKNOWNNAME OSTREL_ABI_CAST(OstrelResult, 0x80020006u)
#define OSTREL_DISP_E_BADINDEX OSTREL_ABI_CAST(OstrelResult, 0x8002000Bu)
#define OSTREL_DISP_E_BADPARAMCOUNT OSTREL_ABI_CAST(OstrelResult, 0x8002000Eu)

#define OSTREL_SUCCEEDED(r) (OSTREL_ABI_CAST(OstrelResult, r) >= 0)
#define OSTREL_FAILED(r) (OSTREL_ABI_CAST(OstrelResult, r) < 0)

/* VARIANT_BOOL: True is -1, False is 0. */
typedef int16_t OstrelVariantBool;
#define OSTREL_VARIANT_TRUE OSTREL_ABI_CAST(OstrelVariantBool, -1)
#define OSTREL_VARIANT_FALSE OSTREL_ABI_CAST(OstrelVariantBool, 0)

/* A value passed through the dispatch interface: the kinds of value the
 * component itself works with, tagged with the numbers hosts of dispatch
 * interfaces know. A string is UTF-8 and belongs to whoever passes it; it is
 * read during the call only (NULL reads as empty). The component answers no
 * strings, so a result never needs freeing. */
typedef uint16_t OstrelVariantType;
#define OSTREL_VT_EMPTY OSTREL_ABI_CAST(OstrelVariantType, 0)
#define OSTREL_VT_NULL OSTREL_ABI_CAST(OstrelVariantType, 1)
#define OSTREL_VT_I2 OSTREL_ABI_CAST(OstrelVariantType, 2)
#define OSTREL_VT_I4 OSTREL_ABI_CAST(OstrelVariantType, 3)
#define OSTREL_VT_R8 OSTREL_ABI_CAST(OstrelVariantType, 5)
#define OSTREL_VT_DATE OSTREL_ABI_CAST(OstrelVariantType, 7)
#define OSTREL_VT_STRING OSTREL_ABI_CAST(OstrelVariantType, 8)
#define OSTREL_VT_BOOL OSTREL_ABI_CAST(OstrelVariantType, 11)

typedef struct OstrelVariant {
  OstrelVariantType type;
  union {
    OstrelVariantBool boolean; /* OSTREL_VT_BOOL */
    int16_t i2;                /* OSTREL_VT_I2 */
    int32_t i4;                /* OSTREL_VT_I4 */
    double r8;                 /* OSTREL_VT_R8 */
    double date;               /* OSTREL_VT_DATE: days since 30 December 1899, time of day as the fraction */
    const char* string;        /* OSTREL_VT_STRING */
  } value;
} OstrelVariant;

typedef int32_t OstrelDispId;
#define OSTREL_DISPID_UNKNOWN OSTREL_ABI_CAST(OstrelDispId, -1)

typedef struct OstrelGuid {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} OstrelGuid;

/* Identities of the component. */
#define OSTREL_PROGID "Ostrel.Application"
#define OSTREL_VERSION_INDEPENDENT_PROGID "Ostrel.Application"
#define OSTREL_CLASS_NAME "Application"
/* The type library's identity. No type library ships (GetTypeInfoCount
 * answers 0), so registration names none. */
#define OSTREL_TYPELIB_NAME "Ostrel"
#define OSTREL_TYPELIB_VERSION_MAJOR 3
#define OSTREL_TYPELIB_VERSION_MINOR 0
#define OSTREL_TYPELIB_LOCALE 0x0409
#define OSTREL_THREADING_MODEL "Apartment"
#define OSTREL_DISPID_WINSHOW OSTREL_ABI_CAST(OstrelDispId, 0x60030002)

/* {4A3C0584-1869-40A7-96B9-4CFBD74D6D82} */
static const OstrelGuid OSTREL_LIBID_Ostrel OSTREL_ABI_UNUSED = {
    0x4A3C0584u, 0x1869u, 0x40A7u, {0x96u, 0xB9u, 0x4Cu, 0xFBu, 0xD7u, 0x4Du, 0x6Du, 0x82u}};
/* {0DCF48BC-DA93-47F8-9445-BFA6F1EE24A7} */
static const OstrelGuid OSTREL_CLSID_Application OSTREL_ABI_UNUSED = {
    0x0DCF48BCu, 0xDA93u, 0x47F8u, {0x94u, 0x45u, 0xBFu, 0xA6u, 0xF1u, 0xEEu, 0x24u, 0xA7u}};
/* {628C7A31-07F0-45C5-806C-846EDE7F0C7B}: _Application */
static const OstrelGuid OSTREL_IID__Application OSTREL_ABI_UNUSED = {
    0x628C7A31u, 0x07F0u, 0x45C5u, {0x80u, 0x6Cu, 0x84u, 0x6Eu, 0xDEu, 0x7Fu, 0x0Cu, 0x7Bu}};
/* {00000000-0000-0000-C000-000000000046} */
static const OstrelGuid OSTREL_IID_IUnknown OSTREL_ABI_UNUSED = {
    0x00000000u, 0x0000u, 0x0000u, {0xC0u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x46u}};
/* {00000001-0000-0000-C000-000000000046} */
static const OstrelGuid OSTREL_IID_IClassFactory OSTREL_ABI_UNUSED = {
    0x00000001u, 0x0000u, 0x0000u, {0xC0u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x46u}};
/* {00020400-0000-0000-C000-000000000046} */
static const OstrelGuid OSTREL_IID_IDispatch OSTREL_ABI_UNUSED = {
    0x00020400u, 0x0000u, 0x0000u, {0xC0u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x46u}};

/* Every interface begins with these three slots. QueryInterface answers
 * OSTREL_E_NOINTERFACE (and *out = NULL) for an interface the object lacks;
 * AddRef and Release answer the new count, for diagnostics only. */
typedef struct OstrelUnknown OstrelUnknown;
typedef struct OstrelUnknownVtbl {
  OstrelResult (*QueryInterface)(OstrelUnknown* self, const OstrelGuid* iid, void** out);
  uint32_t (*AddRef)(OstrelUnknown* self);
  uint32_t (*Release)(OstrelUnknown* self);
} OstrelUnknownVtbl;
struct OstrelUnknown {
  const OstrelUnknownVtbl* lpVtbl;
};

/* CreateInstance: outer must be NULL (no aggregation); *out receives the new
 * object's interface iid. LockServer(self, nonzero) keeps the server loaded,
 * LockServer(self, 0) gives one such lock back. */
typedef struct OstrelClassFactory OstrelClassFactory;
typedef struct OstrelClassFactoryVtbl {
  OstrelResult (*QueryInterface)(OstrelClassFactory* self, const OstrelGuid* iid, void** out);
  uint32_t (*AddRef)(OstrelClassFactory* self);
  uint32_t (*Release)(OstrelClassFactory* self);
  OstrelResult (*CreateInstance)(OstrelClassFactory* self, OstrelUnknown* outer, const OstrelGuid* iid, void** out);
  OstrelResult (*LockServer)(OstrelClassFactory* self, int32_t lock);
} OstrelClassFactoryVtbl;
struct OstrelClassFactory {
  const OstrelClassFactoryVtbl* lpVtbl;
};

/* The dispatch interface: the members of an object reached by name.
 *
 * GetTypeInfoCount stores 0 in *count: no type information ships, and
 * GetTypeInfo answers OSTREL_DISP_E_BADINDEX (and *out = NULL) for every
 * index.
 *
 * GetIDsOfNames looks names[0] up as a member name and stores its DISPID in
 * ids[0]: "WinShow", compared without regard to ASCII case, is
 * OSTREL_DISPID_WINSHOW. Arguments go by position only, so names[1] to
 * names[count - 1] (parameter names) are never known. Every name not known
 * gets OSTREL_DISPID_UNKNOWN and the call answers OSTREL_DISP_E_UNKNOWNNAME.
 * A count of 0 answers OSTREL_E_INVALIDARG, NULL names or ids
 * OSTREL_E_POINTER.
 *
 * Invoke calls the member with the given DISPID with args[0] to
 * args[argCount - 1] as its arguments, in the order the member declares them,
 * by value. result, when not NULL, is OSTREL_VT_EMPTY after a failure and the
 * member's result after success; a NULL result discards it. Answers:
 * OSTREL_DISP_E_MEMBERNOTFOUND for a DISPID the object has no member for,
 * OSTREL_DISP_E_BADPARAMCOUNT for a number of arguments the member does not
 * take, OSTREL_DISP_E_TYPEMISMATCH (with the argument's index in *argError
 * when argError is not NULL) for an argument of a type the member does not
 * take, OSTREL_E_POINTER for NULL args with arguments counted. A failure
 * answered leaves the member uncalled. */
typedef struct OstrelDispatch OstrelDispatch;
typedef struct OstrelDispatchVtbl {
  OstrelResult (*QueryInterface)(OstrelDispatch* self, const OstrelGuid* iid, void** out);
  uint32_t (*AddRef)(OstrelDispatch* self);
  uint32_t (*Release)(OstrelDispatch* self);
  OstrelResult (*GetTypeInfoCount)(OstrelDispatch* self, uint32_t* count);
  OstrelResult (*GetTypeInfo)(OstrelDispatch* self, uint32_t index, void** out);
  OstrelResult (*GetIDsOfNames)(OstrelDispatch* self, const char* const* names, uint32_t count, OstrelDispId* ids);
  OstrelResult (*Invoke)(OstrelDispatch* self, OstrelDispId member, const OstrelVariant* args, uint32_t argCount,
                         OstrelVariant* result, uint32_t* argError);
} OstrelDispatchVtbl;
struct OstrelDispatch {
  const OstrelDispatchVtbl* lpVtbl;
};

/* _Application, a dual interface: the dispatch members, then WinShow.
 *
 * WinShow (DISPID OSTREL_DISPID_WINSHOW) takes the login-context string (NULL
 * reads as empty) and stores in *result whether the dialog saved settings:
 * OSTREL_VARIANT_TRUE or OSTREL_VARIANT_FALSE. It answers OSTREL_S_OK
 * whenever result is not NULL: failures inside the dialog are reported to the
 * person at the screen, not to the host. Through Invoke it takes one argument
 * of type OSTREL_VT_STRING and answers an OSTREL_VT_BOOL.
 *
 * QueryInterface answers OSTREL_IID_IDispatch with an OstrelDispatch pointer
 * of the same object (not necessarily the same address), OSTREL_IID_IUnknown
 * and OSTREL_IID__Application with the _Application pointer. */
typedef struct OstrelApplication OstrelApplication;
typedef struct OstrelApplicationVtbl {
  OstrelResult (*QueryInterface)(OstrelApplication* self, const OstrelGuid* iid, void** out);
  uint32_t (*AddRef)(OstrelApplication* self);
  uint32_t (*Release)(OstrelApplication* self);
  OstrelResult (*GetTypeInfoCount)(OstrelApplication* self, uint32_t* count);
  OstrelResult (*GetTypeInfo)(OstrelApplication* self, uint32_t index, void** out);
  OstrelResult (*GetIDsOfNames)(OstrelApplication* self, const char* const* names, uint32_t count, OstrelDispId* ids);
  OstrelResult (*Invoke)(OstrelApplication* self, OstrelDispId member, const OstrelVariant* args, uint32_t argCount,
                         OstrelVariant* result, uint32_t* argError);
  OstrelResult (*WinShow)(OstrelApplication* self, const char* sToParseUtf8, OstrelVariantBool* result);
} OstrelApplicationVtbl;
struct OstrelApplication {
  const OstrelApplicationVtbl* lpVtbl;
};

/* The four exports. DllRegisterServer writes the component's entries, with
 * the library's absolute path, into the per-user registry file
 * ($XDG_CONFIG_HOME, else ~/.config)/ostrel/registry; DllUnregisterServer
 * removes exactly those entries. DllGetClassObject answers the class factory
 * for OSTREL_CLSID_Application (interfaces IUnknown and IClassFactory), whose
 * CreateInstance answers any interface the object's QueryInterface does. */
OSTREL_ABI_EXPORT OstrelResult DllRegisterServer(void);
OSTREL_ABI_EXPORT OstrelResult DllUnregisterServer(void);
OSTREL_ABI_EXPORT OstrelResult DllGetClassObject(const OstrelGuid* clsid, const OstrelGuid* iid, void** out);
OSTREL_ABI_EXPORT OstrelResult DllCanUnloadNow(void);

/* Their types, for dlsym. */
typedef OstrelResult (*OstrelDllRegisterServerFn)(void);
typedef OstrelResult (*OstrelDllUnregisterServerFn)(void);
typedef OstrelResult (*OstrelDllGetClassObjectFn)(const OstrelGuid* clsid, const OstrelGuid* iid, void** out);
typedef OstrelResult (*OstrelDllCanUnloadNowFn)(void);

static inline int OstrelGuidEqual(const OstrelGuid* a, const OstrelGuid* b) {
  int i;
  if (a->Data1 != b->Data1 || a->Data2 != b->Data2 || a->Data3 != b->Data3) return 0;
  for (i = 0; i < 8; ++i) {
    if (a->Data4[i] != b->Data4[i]) return 0;
  }
  return 1;
}

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_ABI_H */
