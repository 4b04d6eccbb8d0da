#include "launcher_run.h"

#include <sstream>

#include "support/child_process.h"

namespace ostrel::testing {

// getline adds no empty line after a final newline, so the last element is the last line printed.
std::vector<std::string> LauncherRun::OutLines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

namespace {

LauncherRun Run(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& folder) {
  TempFile err("", ".err");
  std::vector<std::string> argv = {OSTREL_LAUNCHER};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  options.environment = env;
  options.stderrFile = err.Path();
  options.workingDirectory = folder;
  ChildProcess child(argv, options);
  LauncherRun run;
  const int code = child.Wait();
  run.exitStatus = code >= 0 ? code : -1;  // killed by a signal
  run.out = child.Output();
  run.err = err.Text();
  return run;
}

}  // namespace

LauncherRun RunLauncher(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return Run(args, env, "");
}

LauncherRun RunLauncherIn(const std::string& folder, const std::vector<std::string>& args) {
  return Run(args, {}, folder);
}

}  // namespace ostrel::testing
