// libOstrel.so loaded as a host loads it: dlopen, registration, the class
// factory, the Application object through its vtable and, as a host that
// binds late calls it, through its dispatch interface; unload readiness.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialog/frm_fiscal.h"
#include "entry/ostrel_abi.h"
#include "entry/registration.h"
#include "host_setup.h"
#include "support/account_sets.h"
#include "temp_config.h"

#ifndef OSTREL_LIBRARY_FILE
#error "OSTREL_LIBRARY_FILE names the built libOstrel.so"
#endif

namespace ostrel::entry {
namespace {

using testing::kForeignEntries;
using testing::TempConfigHome;

// Owns one dlopen handle for the length of a test. Copying is barred because two owners would each
// call dlclose on the same handle.
class Library {
 public:
  // RTLD_NOW resolves every symbol here, so a missing dependency fails the load instead of a later
  // call. RTLD_LOCAL keeps the library's symbols out of the global scope, so its entry points are
  // reached through Symbol.
  Library() : m_handle(::dlopen(OSTREL_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (m_handle) ::dlclose(m_handle);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  bool Loaded() const { return m_handle != nullptr; }
  template <class Fn>
  Fn Symbol(const char* name) const {
    return reinterpret_cast<Fn>(::dlsym(m_handle, name));
  }

 private:
  void* m_handle;
};

// The pointer a vtable call answered, released when the test is done with it.
template <class T>
struct Released {
  // Each Ref stands for exactly one reference, so wrap a pointer only when the call that answered
  // it added one. unique_ptr skips this for null, so an empty Ref is harmless.
  void operator()(T* p) const { p->lpVtbl->Release(p); }
};
template <class T>
using Ref = std::unique_ptr<T, Released<T>>;

// Loads the library and finds its four exports anew for each test. Members go in reverse order, so
// the library handle is closed before the host setup ends. Refs local to a test body are released
// earlier still, while the code behind their vtables is mapped.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so the bodies call the four pointers
    // without checking them.
    ASSERT_TRUE(library.Loaded()) << ::dlerror();
    registerServer = library.Symbol<OstrelDllRegisterServerFn>("DllRegisterServer");
    unregisterServer = library.Symbol<OstrelDllUnregisterServerFn>("DllUnregisterServer");
    getClassObject = library.Symbol<OstrelDllGetClassObjectFn>("DllGetClassObject");
    canUnloadNow = library.Symbol<OstrelDllCanUnloadNowFn>("DllCanUnloadNow");
    ASSERT_TRUE(registerServer && unregisterServer && getClassObject && canUnloadNow);
  }

  // Each call answers a new counted reference. After a failed call the Ref is empty, and the
  // failure is recorded without stopping the test, so a caller that could go on with null asserts
  // on it.
  Ref<OstrelClassFactory> Factory() {
    void* out = nullptr;
    EXPECT_EQ(getClassObject(&OSTREL_CLSID_Application, &OSTREL_IID_IClassFactory, &out), OSTREL_S_OK);
    return Ref<OstrelClassFactory>(static_cast<OstrelClassFactory*>(out));
  }

  // A real account set on which the next WinShow saves: the person types a
  // date and confirms, and the success notice is answered.
  std::unique_ptr<testing::TestAccountSet> SaveOnShow() {
    // The script and the answer are only queued here, and nothing runs until WinShow opens the
    // dialog. The caller keeps the returned set alive until that call is over, because the context
    // string it passes names this set.
    auto set = testing::TestAccountSet::Create(contracts::Engine::SQLite);
    set->AddCalendarYear(2009);
    set->SetProfile("GL", "StartYear", "2009");
    set->SetProfile("GL", "StartPeriod", "1");
    set->SetProfile("GL", "Closed", "0");
    // The cast is to a reference, so any other form throws std::bad_cast instead of being driven
    // as the fiscal dialog.
    host.ui.SetModalScript([](platform::Form& form) {
      auto& f = dynamic_cast<dialog::frmFiscal&>(form);
      f.chkMonth.UserClick();
      f.qr.BeginEdit(4, 2);
      f.qr.TypeText("2009-03-15");
      f.qr.EndEdit();
      f.cmdOK.UserClick();
    });
    // Exactly one answer is queued. Tests then check that PendingAnswers is 0, which shows that
    // the notice really came up and used it.
    host.ui.QueueAnswer(platform::MsgAnswer::Ok);
    return set;
  }

  testing::HostSetup host;
  Library library;
  OstrelDllRegisterServerFn registerServer = nullptr;
  OstrelDllUnregisterServerFn unregisterServer = nullptr;
  OstrelDllGetClassObjectFn getClassObject = nullptr;
  OstrelDllCanUnloadNowFn canUnloadNow = nullptr;
};

TEST_F(ServerTest, RegistersItselfWithItsAbsolutePathAndUnregistersOnlyThat) {
  // Has to stand before registerServer: it points XDG_CONFIG_HOME at a fresh folder, so the
  // registry file written is the temporary one and not the user's own.
  TempConfigHome config;
  config.Write(kForeignEntries);
  ASSERT_EQ(registerServer(), OSTREL_S_OK);

  auto found = LookUpProgId(OSTREL_PROGID);
  ASSERT_TRUE(found);
  // With a null buffer realpath allocates the result with malloc, hence free as the deleter.
  // Comparing with the resolved path means a relative OSTREL_LIBRARY_FILE still has to be
  // registered as an absolute one.
  std::unique_ptr<char, decltype(&std::free)> expected(::realpath(OSTREL_LIBRARY_FILE, nullptr), &std::free);
  ASSERT_TRUE(expected);
  EXPECT_EQ(found->libraryPath, expected.get());
  EXPECT_EQ(found->clsid, GuidToText(OSTREL_CLSID_Application));
  EXPECT_EQ(found->threadingModel, OSTREL_THREADING_MODEL);

  // The path found there loads the same library.
  void* again = ::dlopen(found->libraryPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD answers a handle only for a library that is already loaded, here by the fixture. A
  // path leading to some other file would give null. The handle counts as one more reference, so
  // it is closed again.
  EXPECT_NE(again, nullptr);
  if (again) ::dlclose(again);

  ASSERT_EQ(unregisterServer(), OSTREL_S_OK);
  EXPECT_FALSE(LookUpProgId(OSTREL_PROGID));
  // The text is compared byte for byte, so the comment line, the blank lines and the order of the
  // foreign entries all have to survive both steps.
  EXPECT_EQ(config.Read(), kForeignEntries);
}

TEST_F(ServerTest, ClassObjectAndFactoryAnswerOnlyWhatTheyHave) {
  // A non-null start value makes the null check below meaningful: it passes only if the refused
  // call cleared the pointer itself.
  void* out = reinterpret_cast<void*>(1);
  // An interface id stands in the class id's place, so the class is unknown although the interface
  // asked for is one the factory has.
  EXPECT_EQ(getClassObject(&OSTREL_IID__Application, &OSTREL_IID_IClassFactory, &out),
            OSTREL_CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(getClassObject(&OSTREL_CLSID_Application, &OSTREL_IID__Application, &out), OSTREL_E_NOINTERFACE);
  EXPECT_EQ(getClassObject(&OSTREL_CLSID_Application, &OSTREL_IID_IClassFactory, nullptr), OSTREL_E_POINTER);
  // The three refused calls must leave no count behind, or the library could never be unloaded.
  EXPECT_EQ(canUnloadNow(), OSTREL_S_OK);

  Ref<OstrelClassFactory> factory = Factory();
  ASSERT_TRUE(factory);
  EXPECT_EQ(canUnloadNow(), OSTREL_S_FALSE);  // a factory handed out counts
  // The outer object has a null vtable, so the factory has to refuse aggregation without calling
  // through it.
  OstrelUnknown outer{nullptr};
  out = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->lpVtbl->CreateInstance(factory.get(), &outer, &OSTREL_IID__Application, &out),
            OSTREL_CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(factory->lpVtbl->CreateInstance(factory.get(), nullptr, &OSTREL_IID_IClassFactory, &out),
            OSTREL_E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(factory->lpVtbl->CreateInstance(factory.get(), nullptr, &OSTREL_IID__Application, nullptr),
            OSTREL_E_POINTER);

  // The server lock holds the library after the last object has gone.
  EXPECT_EQ(factory->lpVtbl->LockServer(factory.get(), 1), OSTREL_S_OK);
  // With the factory gone, the lock is the only thing left that can make the next answer S_FALSE.
  factory.reset();
  EXPECT_EQ(canUnloadNow(), OSTREL_S_FALSE);
  // The lock belongs to the library and not to the factory that set it, so a second factory can
  // undo it. The counts then run: lock and factory, lock alone, lock and factory, factory alone,
  // nothing.
  factory = Factory();
  EXPECT_EQ(factory->lpVtbl->LockServer(factory.get(), 0), OSTREL_S_OK);
  factory.reset();
  EXPECT_EQ(canUnloadNow(), OSTREL_S_OK);
}

TEST_F(ServerTest, ApplicationThroughItsVtable) {
  TempConfigHome config;
  ASSERT_EQ(registerServer(), OSTREL_S_OK);

  Ref<OstrelClassFactory> factory = Factory();
  void* out = nullptr;
  ASSERT_EQ(factory->lpVtbl->CreateInstance(factory.get(), nullptr, &OSTREL_IID__Application, &out), OSTREL_S_OK);
  Ref<OstrelApplication> app(static_cast<OstrelApplication*>(out));
  // The factory goes first on purpose, so that the S_FALSE below can come only from the
  // application object.
  factory.reset();
  EXPECT_EQ(canUnloadNow(), OSTREL_S_FALSE);  // the object holds the library

  void* unknown = nullptr;
  ASSERT_EQ(app->lpVtbl->QueryInterface(app.get(), &OSTREL_IID_IUnknown, &unknown), OSTREL_S_OK);
  // In COM the IUnknown pointer is an object's identity. Here it is the same address as the
  // _Application pointer.
  EXPECT_EQ(unknown, app.get());
  // A successful QueryInterface adds a reference. Without this Release the object would outlive
  // app.reset() and the final unload check would fail.
  static_cast<OstrelUnknown*>(unknown)->lpVtbl->Release(static_cast<OstrelUnknown*>(unknown));
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(app->lpVtbl->QueryInterface(app.get(), &OSTREL_IID_IClassFactory, &none), OSTREL_E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  auto set = SaveOnShow();
  // Starts as something other than True, so the check below proves that the call wrote the answer.
  OstrelVariantBool saved = 0;
  EXPECT_EQ(app->lpVtbl->WinShow(app.get(), set->Context().c_str(), &saved), OSTREL_S_OK);
  EXPECT_EQ(saved, OSTREL_VARIANT_TRUE);
  EXPECT_EQ(host.ui.PendingAnswers(), 0u);

  // No context at all: one warning, no dialog, False.
  host.ui.ClearEvents();
  host.ui.QueueAnswer(platform::MsgAnswer::Ok);
  // Set to the opposite of the expected answer, since a call that left it alone would otherwise
  // pass.
  saved = OSTREL_VARIANT_TRUE;
  EXPECT_EQ(app->lpVtbl->WinShow(app.get(), nullptr, &saved), OSTREL_S_OK);
  EXPECT_EQ(saved, OSTREL_VARIANT_FALSE);
  EXPECT_EQ(host.ui.MessageBoxes().size(), 1u);
  // A missing result pointer is an error at the vtable, whereas Invoke accepts a null result. No
  // answer is queued for this call.
  EXPECT_EQ(app->lpVtbl->WinShow(app.get(), "", nullptr), OSTREL_E_POINTER);
  EXPECT_TRUE(host.ui.Unanswered().empty());

  app.reset();
  EXPECT_EQ(canUnloadNow(), OSTREL_S_OK);
  EXPECT_EQ(unregisterServer(), OSTREL_S_OK);
  EXPECT_FALSE(LookUpProgId(OSTREL_PROGID));
}

// Only the pointer is stored, so the text has to outlive every call that uses the variant. Null is
// allowed and is used for a string argument without text.
OstrelVariant StringArgument(const char* text) {
  OstrelVariant value{};
  value.type = OSTREL_VT_STRING;
  value.value.string = text;
  return value;
}

// Holds one object through its dispatch interface for each test. No _Application pointer is asked
// for first, so a test that wants one gets it by QueryInterface.
class DispatchTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // An ASSERT in the base SetUp returns only from that function. Without this check the code
    // below would call through export pointers that may be null.
    if (HasFatalFailure()) return;
    // A late-binding host asks the factory for the dispatch interface itself.
    Ref<OstrelClassFactory> factory = Factory();
    void* out = nullptr;
    ASSERT_EQ(factory->lpVtbl->CreateInstance(factory.get(), nullptr, &OSTREL_IID_IDispatch, &out), OSTREL_S_OK);
    // The local factory is released when SetUp returns, so from then on this reference alone keeps
    // the library in use.
    dispatch.reset(static_cast<OstrelDispatch*>(out));
  }
  // Runs after the test body, when its local Refs are gone. Once dispatch is dropped nothing may
  // be counted any more, so a reference leaked by any test of this fixture fails here.
  void TearDown() override {
    dispatch.reset();
    EXPECT_EQ(canUnloadNow(), OSTREL_S_OK);
  }

  // Passes everything on unchanged. argError is optional, and leaving it out also tests that the
  // library accepts null there.
  OstrelResult Invoke(OstrelDispId member, const OstrelVariant* args, uint32_t argCount, OstrelVariant* result,
                      uint32_t* argError = nullptr) {
    return dispatch->lpVtbl->Invoke(dispatch.get(), member, args, argCount, result, argError);
  }

  Ref<OstrelDispatch> dispatch;
};

TEST_F(DispatchTest, OneObjectBehindBothInterfaces) {
  void* out = nullptr;
  ASSERT_EQ(dispatch->lpVtbl->QueryInterface(dispatch.get(), &OSTREL_IID__Application, &out), OSTREL_S_OK);
  Ref<OstrelApplication> app(static_cast<OstrelApplication*>(out));
  void* unknownOfDispatch = nullptr;
  void* unknownOfApp = nullptr;
  ASSERT_EQ(dispatch->lpVtbl->QueryInterface(dispatch.get(), &OSTREL_IID_IUnknown, &unknownOfDispatch), OSTREL_S_OK);
  ASSERT_EQ(app->lpVtbl->QueryInterface(app.get(), &OSTREL_IID_IUnknown, &unknownOfApp), OSTREL_S_OK);
  // The same object has to answer the same IUnknown pointer whichever interface is asked. Callers
  // compare these pointers to tell whether two interfaces belong to one object.
  EXPECT_EQ(unknownOfDispatch, unknownOfApp);  // one identity
  EXPECT_EQ(unknownOfApp, app.get());
  // Both pointers are equal but each query added its own reference, so Release is called once for
  // each.
  for (void* unknown : {unknownOfDispatch, unknownOfApp}) {
    static_cast<OstrelUnknown*>(unknown)->lpVtbl->Release(static_cast<OstrelUnknown*>(unknown));
  }
  void* dispatchAgain = nullptr;
  ASSERT_EQ(app->lpVtbl->QueryInterface(app.get(), &OSTREL_IID_IDispatch, &dispatchAgain), OSTREL_S_OK);
  EXPECT_EQ(dispatchAgain, dispatch.get());
  static_cast<OstrelDispatch*>(dispatchAgain)->lpVtbl->Release(static_cast<OstrelDispatch*>(dispatchAgain));
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(dispatch->lpVtbl->QueryInterface(dispatch.get(), &OSTREL_IID_IClassFactory, &none), OSTREL_E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  // No type information ships.
  uint32_t count = 7;
  EXPECT_EQ(dispatch->lpVtbl->GetTypeInfoCount(dispatch.get(), &count), OSTREL_S_OK);
  EXPECT_EQ(count, 0u);
  void* info = reinterpret_cast<void*>(1);
  EXPECT_EQ(dispatch->lpVtbl->GetTypeInfo(dispatch.get(), 0, &info), OSTREL_DISP_E_BADINDEX);
  EXPECT_EQ(info, nullptr);

  // The object lives while either pointer is held.
  app.reset();
  // The reference taken through the other interface is gone, but the one in dispatch still counts.
  // TearDown then checks that dropping it frees the library.
  EXPECT_EQ(canUnloadNow(), OSTREL_S_FALSE);
}

TEST_F(DispatchTest, NamesAreLookedUpWithoutRegardToAsciiCase) {
  void* out = nullptr;
  ASSERT_EQ(dispatch->lpVtbl->QueryInterface(dispatch.get(), &OSTREL_IID__Application, &out), OSTREL_S_OK);
  Ref<OstrelApplication> app(static_cast<OstrelApplication*>(out));
  // The unknown names show that the match is on the whole name: no trimming of blanks, no
  // prefixes, and only ASCII letters are folded.
  struct Case {
    const char* name;
    bool known;
  };
  const Case cases[] = {
      {"WinShow", true},
      {"winshow", true},
      {"WINSHOW", true},
      {"wINsHOW", true},
      {"WinShow ", false},
      {" WinShow", false},
      {"WinShowX", false},
      {"Win", false},
      {"", false},
      {nullptr, false},
      {"\xEF\xBC\xB7inShow", false},  // a full-width W
      {"ParseContext", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    OstrelDispId id = 0;
    EXPECT_EQ(dispatch->lpVtbl->GetIDsOfNames(dispatch.get(), &c.name, 1, &id),
              c.known ? OSTREL_S_OK : OSTREL_DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, c.known ? OSTREL_DISPID_WINSHOW : OSTREL_DISPID_UNKNOWN);
    // The dual vtable answers the same.
    id = 0;
    EXPECT_EQ(app->lpVtbl->GetIDsOfNames(app.get(), &c.name, 1, &id),
              c.known ? OSTREL_S_OK : OSTREL_DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, c.known ? OSTREL_DISPID_WINSHOW : OSTREL_DISPID_UNKNOWN);
  }

  // Arguments go by position: a parameter's name is never known, the member's still is.
  const char* withParameter[] = {"WinShow", "sToParse"};
  OstrelDispId ids[2] = {0, 0};
  EXPECT_EQ(dispatch->lpVtbl->GetIDsOfNames(dispatch.get(), withParameter, 2, ids), OSTREL_DISP_E_UNKNOWNNAME);
  // The array is filled for each name even when the call as a whole fails, so the known member
  // keeps its id beside the unknown parameter.
  EXPECT_EQ(ids[0], OSTREL_DISPID_WINSHOW);
  EXPECT_EQ(ids[1], OSTREL_DISPID_UNKNOWN);
  EXPECT_EQ(dispatch->lpVtbl->GetIDsOfNames(dispatch.get(), withParameter, 0, ids), OSTREL_E_INVALIDARG);
  EXPECT_EQ(dispatch->lpVtbl->GetIDsOfNames(dispatch.get(), withParameter, 1, nullptr), OSTREL_E_POINTER);
  EXPECT_EQ(dispatch->lpVtbl->GetIDsOfNames(dispatch.get(), nullptr, 1, ids), OSTREL_E_POINTER);
}

TEST_F(DispatchTest, WinShowByNameAndDispId) {
  const char* name = "winshow";
  OstrelDispId id = 0;
  ASSERT_EQ(dispatch->lpVtbl->GetIDsOfNames(dispatch.get(), &name, 1, &id), OSTREL_S_OK);

  auto set = SaveOnShow();
  // Kept in a named string because the variant stores only its c_str(); a temporary would be gone
  // before Invoke reads it.
  const std::string context = set->Context();
  OstrelVariant argument = StringArgument(context.c_str());
  OstrelVariant result{};
  EXPECT_EQ(Invoke(id, &argument, 1, &result), OSTREL_S_OK);
  EXPECT_EQ(result.type, OSTREL_VT_BOOL);
  EXPECT_EQ(result.value.boolean, OSTREL_VARIANT_TRUE);
  EXPECT_EQ(host.ui.PendingAnswers(), 0u);
  // The one modal start shows that the call by id opened the dialog once, as the vtable call does.
  EXPECT_EQ(host.Count(platform::UiEvent::Kind::ModalStart), 1u);

  // A context without a usable connection: one warning, no dialog, False;
  // a string that is NULL reads as empty, and a NULL result discards the answer.
  for (bool withResult : {true, false}) {
    SCOPED_TRACE(withResult ? "with a result" : "result discarded");
    host.ui.ClearEvents();
    host.ui.QueueAnswer(platform::MsgAnswer::Ok);
    argument = StringArgument(nullptr);
    result = OstrelVariant{};
    // Preset to True, so False below has to come from the call.
    result.type = OSTREL_VT_BOOL;
    result.value.boolean = OSTREL_VARIANT_TRUE;
    EXPECT_EQ(Invoke(OSTREL_DISPID_WINSHOW, &argument, 1, withResult ? &result : nullptr), OSTREL_S_OK);
    if (withResult) {
      EXPECT_EQ(result.type, OSTREL_VT_BOOL);
      EXPECT_EQ(result.value.boolean, OSTREL_VARIANT_FALSE);
    }
    EXPECT_EQ(host.ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(host.Count(platform::UiEvent::Kind::ModalStart), 0u);
  }

  // What fails inside the dialog stays there: the host gets False, never an error.
  host.ui.ClearEvents();
  // Replaces the saving script. The context is the good one again, so the call gets as far as the
  // dialog and the exception is thrown inside it. It must not cross the library's C interface.
  host.ui.SetModalScript([](platform::Form&) { throw std::runtime_error("the person's script fails"); });
  argument = StringArgument(context.c_str());
  result = OstrelVariant{};
  EXPECT_EQ(Invoke(OSTREL_DISPID_WINSHOW, &argument, 1, &result), OSTREL_S_OK);
  EXPECT_EQ(result.type, OSTREL_VT_BOOL);
  EXPECT_EQ(result.value.boolean, OSTREL_VARIANT_FALSE);
  EXPECT_TRUE(host.ui.Unanswered().empty());
}

TEST_F(DispatchTest, RefusedCallsNeverReachWinShow) {
  auto set = testing::TestAccountSet::Create(contracts::Engine::SQLite);
  set->AddCalendarYear(2009);
  const std::string context = set->Context();
  const OstrelVariant good = StringArgument(context.c_str());
  const OstrelVariant twoStrings[] = {good, good};
  // The value is zeroed and only the type is set, which is enough where the type alone should
  // decide the refusal.
  auto typed = [](OstrelVariantType type) {
    OstrelVariant value{};
    value.type = type;
    return value;
  };
  // This one and the next two carry plausible values, so they are refused for their type and not
  // for being empty.
  OstrelVariant i4 = typed(OSTREL_VT_I4);
  i4.value.i4 = 1;
  OstrelVariant r8 = typed(OSTREL_VT_R8);
  r8.value.r8 = 2009.0;
  OstrelVariant boolean = typed(OSTREL_VT_BOOL);
  boolean.value.boolean = OSTREL_VARIANT_TRUE;
  const OstrelVariant noStrings[] = {typed(OSTREL_VT_EMPTY),
                                     typed(OSTREL_VT_NULL),
                                     typed(OSTREL_VT_I2),
                                     i4,
                                     r8,
                                     typed(OSTREL_VT_DATE),
                                     boolean,
                                     typed(9),
                                     typed(0xFFFF)};
  struct Case {
    std::string what;
    OstrelDispId member;
    const OstrelVariant* args;
    uint32_t argCount;
    OstrelResult expected;
  };
  // The cases point at good, twoStrings and the elements of noStrings, which all live to the end
  // of the test.
  std::vector<Case> cases = {
      {"DISPID 0", 0, &good, 1, OSTREL_DISP_E_MEMBERNOTFOUND},
      {"DISPID unknown", OSTREL_DISPID_UNKNOWN, &good, 1, OSTREL_DISP_E_MEMBERNOTFOUND},
      {"the DISPID before WinShow's", OSTREL_DISPID_WINSHOW - 1, &good, 1, OSTREL_DISP_E_MEMBERNOTFOUND},
      {"no argument", OSTREL_DISPID_WINSHOW, nullptr, 0, OSTREL_DISP_E_BADPARAMCOUNT},
      {"two arguments", OSTREL_DISPID_WINSHOW, twoStrings, 2, OSTREL_DISP_E_BADPARAMCOUNT},
      {"an argument counted but not passed", OSTREL_DISPID_WINSHOW, nullptr, 1, OSTREL_E_POINTER},
  };
  for (const OstrelVariant& value : noStrings) {
    cases.push_back({"an argument of type " + std::to_string(value.type), OSTREL_DISPID_WINSHOW, &value, 1,
                     OSTREL_DISP_E_TYPEMISMATCH});
  }
  // A script that would save, so that a call let through shows.
  host.ui.SetModalScript([](platform::Form& form) { dynamic_cast<dialog::frmFiscal&>(form).cmdOK.UserClick(); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OstrelVariant result{};
    // Preset to a True answer, so the check for EMPTY shows that a refused call clears the result
    // and a host cannot read a stale True.
    result.type = OSTREL_VT_BOOL;
    result.value.boolean = OSTREL_VARIANT_TRUE;
    // 99 marks the index as untouched. Only a type mismatch names an argument, and with a single
    // argument that is index 0; the other refusals leave 99.
    uint32_t argError = 99;
    EXPECT_EQ(Invoke(c.member, c.args, c.argCount, &result, &argError), c.expected);
    EXPECT_EQ(result.type, OSTREL_VT_EMPTY);
    EXPECT_EQ(argError, c.expected == OSTREL_DISP_E_TYPEMISMATCH ? 0u : 99u);
    EXPECT_TRUE(host.ui.Events().empty()) << "the dialog ran";
    // The answer does not depend on being asked for a result.
    EXPECT_EQ(Invoke(c.member, c.args, c.argCount, nullptr), c.expected);
    EXPECT_TRUE(host.ui.Events().empty()) << "the dialog ran";
  }
}

}  // namespace
}  // namespace ostrel::entry
