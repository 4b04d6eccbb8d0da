// Opens the dialog once on an account set, in a process of its own, and
// prints how long the opening took and the process's peak resident memory:
//   ostrel_open_probe CONNECT-STRING LOGIN-CONTEXT
// prints "open_seconds=S" and "maxrss_kb=K". The benchmark runs it once per
// account-set size, so that one size's peak cannot hide the other's.
//
// The peak is the VmHWM of /proc/self/status, not getrusage's ru_maxrss: Linux
// carries ru_maxrss over an exec, so a child spawned by a big benchmark process
// would report its parent's peak instead of its own.
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "headless_session.h"

namespace {

// -1 when the kernel does not report it.
long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace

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
    const long peak = PeakResidentKb();
    if (peak < 0) throw std::runtime_error("no VmHWM in /proc/self/status");
    std::printf("open_seconds=%.9f\nmaxrss_kb=%ld\n", seconds, peak);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ostrel_open_probe: %s\n", e.what());
    return 1;
  }
}
