// libOstrel.so loaded as a host loads it: dlopen, registration, the class
// factory, the Application object through its vtable, unload readiness.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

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

class Library {
 public:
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
  void operator()(T* p) const { p->lpVtbl->Release(p); }
};
template <class T>
using Ref = std::unique_ptr<T, Released<T>>;

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library.Loaded()) << ::dlerror();
    registerServer = library.Symbol<OstrelDllRegisterServerFn>("DllRegisterServer");
    unregisterServer = library.Symbol<OstrelDllUnregisterServerFn>("DllUnregisterServer");
    getClassObject = library.Symbol<OstrelDllGetClassObjectFn>("DllGetClassObject");
    canUnloadNow = library.Symbol<OstrelDllCanUnloadNowFn>("DllCanUnloadNow");
    ASSERT_TRUE(registerServer && unregisterServer && getClassObject && canUnloadNow);
  }

  Ref<OstrelClassFactory> Factory() {
    void* out = nullptr;
    EXPECT_EQ(getClassObject(&OSTREL_CLSID_Application, &OSTREL_IID_IClassFactory, &out), OSTREL_S_OK);
    return Ref<OstrelClassFactory>(static_cast<OstrelClassFactory*>(out));
  }

  testing::HostSetup host;
  Library library;
  OstrelDllRegisterServerFn registerServer = nullptr;
  OstrelDllUnregisterServerFn unregisterServer = nullptr;
  OstrelDllGetClassObjectFn getClassObject = nullptr;
  OstrelDllCanUnloadNowFn canUnloadNow = nullptr;
};

TEST_F(ServerTest, RegistersItselfWithItsAbsolutePathAndUnregistersOnlyThat) {
  TempConfigHome config;
  config.Write(kForeignEntries);
  ASSERT_EQ(registerServer(), OSTREL_S_OK);

  auto found = LookUpProgId(OSTREL_PROGID);
  ASSERT_TRUE(found);
  std::unique_ptr<char, decltype(&std::free)> expected(::realpath(OSTREL_LIBRARY_FILE, nullptr), &std::free);
  ASSERT_TRUE(expected);
  EXPECT_EQ(found->libraryPath, expected.get());
  EXPECT_EQ(found->clsid, GuidToText(OSTREL_CLSID_Application));
  EXPECT_EQ(found->threadingModel, OSTREL_THREADING_MODEL);

  // The path found there loads the same library.
  void* again = ::dlopen(found->libraryPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(again, nullptr);
  if (again) ::dlclose(again);

  ASSERT_EQ(unregisterServer(), OSTREL_S_OK);
  EXPECT_FALSE(LookUpProgId(OSTREL_PROGID));
  EXPECT_EQ(config.Read(), kForeignEntries);
}

TEST_F(ServerTest, ClassObjectAndFactoryAnswerOnlyWhatTheyHave) {
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClassObject(&OSTREL_IID__Application, &OSTREL_IID_IClassFactory, &out),
            OSTREL_CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(getClassObject(&OSTREL_CLSID_Application, &OSTREL_IID__Application, &out), OSTREL_E_NOINTERFACE);
  EXPECT_EQ(getClassObject(&OSTREL_CLSID_Application, &OSTREL_IID_IClassFactory, nullptr), OSTREL_E_POINTER);
  EXPECT_EQ(canUnloadNow(), OSTREL_S_OK);

  Ref<OstrelClassFactory> factory = Factory();
  ASSERT_TRUE(factory);
  EXPECT_EQ(canUnloadNow(), OSTREL_S_FALSE);  // a factory handed out counts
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
  factory.reset();
  EXPECT_EQ(canUnloadNow(), OSTREL_S_FALSE);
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
  factory.reset();
  EXPECT_EQ(canUnloadNow(), OSTREL_S_FALSE);  // the object holds the library

  void* unknown = nullptr;
  ASSERT_EQ(app->lpVtbl->QueryInterface(app.get(), &OSTREL_IID_IUnknown, &unknown), OSTREL_S_OK);
  EXPECT_EQ(unknown, app.get());
  static_cast<OstrelUnknown*>(unknown)->lpVtbl->Release(static_cast<OstrelUnknown*>(unknown));
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(app->lpVtbl->QueryInterface(app.get(), &OSTREL_IID_IClassFactory, &none), OSTREL_E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);

  // A real account set: the person types a date and confirms, so settings are saved.
  auto set = testing::TestAccountSet::Create(contracts::Engine::SQLite);
  set->AddCalendarYear(2009);
  set->SetProfile("GL", "StartYear", "2009");
  set->SetProfile("GL", "StartPeriod", "1");
  set->SetProfile("GL", "Closed", "0");
  host.ui.SetModalScript([](platform::Form& form) {
    auto& f = dynamic_cast<dialog::frmFiscal&>(form);
    f.chkMonth.UserClick();
    f.qr.BeginEdit(4, 2);
    f.qr.TypeText("2009-03-15");
    f.qr.EndEdit();
    f.cmdOK.UserClick();
  });
  host.ui.QueueAnswer(platform::MsgAnswer::Ok);  // the success notice
  OstrelVariantBool saved = 0;
  EXPECT_EQ(app->lpVtbl->WinShow(app.get(), set->Context().c_str(), &saved), OSTREL_S_OK);
  EXPECT_EQ(saved, OSTREL_VARIANT_TRUE);
  EXPECT_EQ(host.ui.PendingAnswers(), 0u);

  // No context at all: one warning, no dialog, False.
  host.ui.ClearEvents();
  host.ui.QueueAnswer(platform::MsgAnswer::Ok);
  saved = OSTREL_VARIANT_TRUE;
  EXPECT_EQ(app->lpVtbl->WinShow(app.get(), nullptr, &saved), OSTREL_S_OK);
  EXPECT_EQ(saved, OSTREL_VARIANT_FALSE);
  EXPECT_EQ(host.ui.MessageBoxes().size(), 1u);
  EXPECT_EQ(app->lpVtbl->WinShow(app.get(), "", nullptr), OSTREL_E_POINTER);
  EXPECT_TRUE(host.ui.Unanswered().empty());

  app.reset();
  EXPECT_EQ(canUnloadNow(), OSTREL_S_OK);
  EXPECT_EQ(unregisterServer(), OSTREL_S_OK);
  EXPECT_FALSE(LookUpProgId(OSTREL_PROGID));
}

}  // namespace
}  // namespace ostrel::entry
