// Opens the dialog once on an account set, in a process of its own, and
// prints how long the opening took and the process's peak resident memory:
//   ostrel_open_probe CONNECT-STRING LOGIN-CONTEXT
// prints "open_seconds=S" and "maxrss_kb=K". The benchmark runs it once per
// account-set size, so that one size's peak cannot hide the other's.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>

#include "headless_session.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CONNECT-STRING LOGIN-CONTEXT\n", argv[0]);
    return 2;
  }
  try {
    ostrel::bench::HeadlessSession session;
    const auto start = std::chrono::steady_clock::now();
    {
      auto form = session.OpenDialog(argv[1], argv[2]);
      form->Unload();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("open_seconds=%.9f\nmaxrss_kb=%ld\n", seconds, usage.ru_maxrss);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ostrel_open_probe: %s\n", e.what());
    return 1;
  }
}
