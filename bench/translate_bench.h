// One text translated the way the dialog translates each of its texts:
// TranslateText with the language given ("en"), through the real resource
// loader and the shipped English catalog. Run with the resources folder left
// to the loader's own search (OSTREL_RESOURCE_DIR unset for the benchmark)
// and with it named by OSTREL_RESOURCE_DIR, which skips the search.
#pragma once

#include <benchmark/benchmark.h>

namespace ostrel::bench {

class TranslateSuite {
 public:
  explicit TranslateSuite(int repetitions) : m_repetitions(repetitions) {}
  void Register();

  static constexpr const char* kSearchedName = "Translate/en/folder_searched";
  static constexpr const char* kNamedName = "Translate/en/folder_named_by_environment";

 private:
  static void Run(benchmark::State& state, bool named);
  int m_repetitions;
};

}  // namespace ostrel::bench
