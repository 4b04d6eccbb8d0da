/*
 * Times one repeated translation into English under two settings of the resource folder variable.
 * Register adds both variants; Run sets the environment for its variant, checks the translation
 * once, then times the same call. The environment belongs to the whole process, so the variable is
 * put back when Run returns, also after a skip.
 */
#include "translate_bench.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "host/res_loader.h"
#include "localisation/mdl_language.h"

namespace ostrel::bench {

namespace {

constexpr const char* kText = "会计期间";
constexpr const char* kTranslation = "Accounting Periods";

// Sets or unsets OSTREL_RESOURCE_DIR for its lifetime, then puts the
// caller's value back.
class ScopedResourceDirectory {
 public:
  explicit ScopedResourceDirectory(const std::optional<std::string>& value) {
    // Copied at once, because the setenv or unsetenv below may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(kName); old != nullptr) m_saved = old;
    if (value) {
      ::setenv(kName, value->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
  }
  ~ScopedResourceDirectory() {
    if (m_saved) {
      ::setenv(kName, m_saved->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
  }
  ScopedResourceDirectory(const ScopedResourceDirectory&) = delete;
  ScopedResourceDirectory& operator=(const ScopedResourceDirectory&) = delete;

 private:
  static constexpr const char* kName = "OSTREL_RESOURCE_DIR";
  std::optional<std::string> m_saved;
};

}  // namespace

void TranslateSuite::Register() {
  for (const bool named : {false, true}) {
    // Run is static and the callback holds only the flag, so the suite object need not outlive the
    // registration.
    benchmark::RegisterBenchmark(named ? kNamedName : kSearchedName,
                                 [named](benchmark::State& state) { Run(state, named); })
        ->Repetitions(m_repetitions)
        ->DisplayAggregatesOnly(true)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
  }
}

void TranslateSuite::Run(benchmark::State& state, bool named) {
  // The folder the search finds, named outright for the second variant.
  const std::optional<std::string> folder =
      named ? std::optional<std::string>(host::FindResourceDirectory()) : std::nullopt;
  // Comes after the search above, which therefore still sees the caller's own environment.
  ScopedResourceDirectory scoped(folder);
  if (localisation::TranslateText(kText, 0, "en") != kTranslation) {
    state.SkipWithError("the English catalog did not translate the text (resources folder not found?)");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(localisation::TranslateText(kText, 0, "en"));
  }
}

}  // namespace ostrel::bench
