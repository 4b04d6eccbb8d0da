#include "launcher_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace ostrel::testing {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

std::string TempPath(const std::string& suffix) {
  std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-app-XXXXXX").string() + suffix;
  int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
  if (fd >= 0) close(fd);
  return pattern;
}

}  // namespace

std::vector<std::string> LauncherRun::OutLines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TempFile::TempFile(const std::string& text, const std::string& suffix) : m_path(TempPath(suffix)) {
  std::ofstream(m_path) << text;
}

TempFile::~TempFile() {
  std::error_code ignored;
  std::filesystem::remove(m_path, ignored);
}

LauncherRun RunLauncher(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  TempFile out("", ".out");
  TempFile err("", ".err");
  std::vector<std::string> envText;
  // A variable named in `env` replaces the inherited one: getenv() would
  // answer the first of two.
  const auto named = [&](const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    for (const std::string& extra : env) {
      if (extra.rfind(name, 0) == 0) return true;
    }
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e) {
    if (!named(*e)) envText.emplace_back(*e);
  }
  for (const std::string& extra : env) envText.push_back(extra);
  std::vector<char*> argv;
  std::string program = OSTREL_LAUNCHER;
  argv.push_back(program.data());
  std::vector<std::string> argsCopy = args;
  for (std::string& a : argsCopy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  LauncherRun run;
  pid_t pid = fork();
  if (pid == 0) {
    int o = open(out.Path().c_str(), O_WRONLY | O_TRUNC);
    int e = open(err.Path().c_str(), O_WRONLY | O_TRUNC);
    dup2(o, 1);
    dup2(e, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadAll(out.Path());
  run.err = ReadAll(err.Path());
  return run;
}

}  // namespace ostrel::testing
