#pragma once

// Entry points of a library opened with dlopen, looked up by name, for the
// libraries the product loads only when a person first needs them.

#include <dlfcn.h>

#include <string>

namespace ostrel::platform {

// Looks `name` up in `library` into `target`, typed as the header declares the
// entry point. The first name that is missing is kept in `missing`, so that
// one message can name it once every entry point has been tried.
template <typename Fn>
void BindSymbol(void* library, const char* name, Fn& target, std::string& missing) {
  target = reinterpret_cast<Fn>(::dlsym(library, name));
  if (target == nullptr && missing.empty()) missing = name;
}

}  // namespace ostrel::platform

// The name of an entry point after macro expansion, in case a header maps one
// onto a versioned symbol.
#define OSTREL_SYMBOL_NAME_(name) #name
#define OSTREL_SYMBOL_NAME(name) OSTREL_SYMBOL_NAME_(name)
