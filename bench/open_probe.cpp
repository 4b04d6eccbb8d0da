// Opens the dialog once on an account set, in a process of its own, and
// prints how long the opening took and the process's peak resident memory:
//   ostrel_open_probe CONNECT-STRING LOGIN-CONTEXT [--save]
// prints "open_seconds=S" and "maxrss_kb=K"; with --save it then saves with
// nothing changed (SavePro) and prints "save_seconds=S" as well, the peak
// then covering the save. The benchmark runs it once per account-set size,
// so that one size's peak cannot hide the other's.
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
  const bool save = argc == 4 && std::string(argv[3]) == "--save";
  if (argc != 3 && !save) {
    std::fprintf(stderr, "usage: %s CONNECT-STRING LOGIN-CONTEXT [--save]\n", argv[0]);
    return 2;
  }
  try {
    ostrel::bench::HeadlessSession session;
    const auto start = std::chrono::steady_clock::now();
    double saveSeconds = 0;
    {
      auto form = session.OpenDialog(argv[1], argv[2]);
      if (save) {
        const auto saveStart = std::chrono::steady_clock::now();
        if (!form->SavePro()) throw std::runtime_error("SavePro answered False");
        saveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - saveStart).count();
        session.ExpectNothingShown();
      }
      form->Unload();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = PeakResidentKb();
    if (peak < 0) throw std::runtime_error("no VmHWM in /proc/self/status");
    std::printf("open_seconds=%.9f\nmaxrss_kb=%ld\n", seconds, peak);
    if (save) std::printf("save_seconds=%.9f\n", saveSeconds);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ostrel_open_probe: %s\n", e.what());
    return 1;
  }
}
