#include "private_pg_server.h"

#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace ostrel::testing {

namespace {

namespace fs = std::filesystem;

// The bin folder of the newest installed PostgreSQL, as scripts/pg-test-server
// picks it.
std::string ServerBin() {
  std::vector<std::pair<int, std::string>> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const std::string version = entry.path().filename().string();
    if (fs::exists(entry.path() / "bin" / "pg_ctl") && !version.empty() &&
        std::all_of(version.begin(), version.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      found.emplace_back(std::stoi(version), (entry.path() / "bin").string());
    }
  }
  if (found.empty()) throw std::runtime_error("PostgreSQL is not installed (run scripts/setup)");
  return std::max_element(found.begin(), found.end())->second;
}

std::string RunUser() {
  for (const char* path : {"/usr/sbin/runuser", "/sbin/runuser", "/usr/bin/runuser"}) {
    if (::access(path, X_OK) == 0) return path;
  }
  throw std::runtime_error("runuser not found: initdb refuses to run as root");
}

}  // namespace

std::unique_ptr<PrivatePgServer> PrivatePgServer::Start() {
  std::unique_ptr<PrivatePgServer> server(new PrivatePgServer());
  server->m_bin = ServerBin();
  // Under /tmp, not TMPDIR: the server's socket path must stay short.
  server->m_tempFolder.emplace("ostrel-pgkill", "/tmp");
  server->m_folder = server->m_tempFolder->Path().string();
  const std::string& pattern = server->m_folder;
  server->m_asRoot = ::geteuid() == 0;
  if (server->m_asRoot) {
    const passwd* user = ::getpwnam("postgres");
    if (user == nullptr || ::chown(pattern.c_str(), user->pw_uid, user->pw_gid) != 0) {
      throw std::runtime_error("cannot hand " + pattern + " to the user postgres");
    }
  }
  // The socket is named by the port in a folder of its own, so any free
  // number does.
  server->m_port = 20000 + static_cast<int>(std::random_device{}() % 20000);
  server->m_connectString = "Provider=PostgreSQL;Host=" + pattern + ";Port=" + std::to_string(server->m_port) +
                            ";Database=postgres;User ID=ostrel";
  // pg_ctl starts the postmaster in a session of its own and leaves it
  // orphaned; as the subreaper of this process's descendants the test gets it
  // as a child, so that after a kill the postmaster and its backends are
  // reaped here instead of lingering as zombies.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  server->RunAsServerUser({server->m_bin + "/initdb", "-D", pattern + "/data", "-U", "ostrel", "-A", "trust", "-E",
                           "UTF8", "--locale=C.UTF-8", "-N"},
                          "initdb");
  server->Restart();
  return server;
}

PrivatePgServer::~PrivatePgServer() {
  try {
    if (m_running) {
      const pid_t group = Postmaster();
      RunAsServerUser({m_bin + "/pg_ctl", "-D", m_folder + "/data", "-m", "immediate", "-w", "stop"}, "pg_ctl stop");
      ReapGroup(group);
    }
  } catch (const std::exception&) {
    // A server that will not stop is killed; its folder goes either way.
    try {
      if (m_running) Crash();
    } catch (const std::exception&) {
    }
  }
}

void PrivatePgServer::RunAsServerUser(const std::vector<std::string>& args, const std::string& what) const {
  std::vector<std::string> argv;
  if (m_asRoot) argv = {RunUser(), "-u", "postgres", "--"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildOptions options;
  options.captureStderr = true;
  ChildProcess child(argv, options);
  const auto code = child.WaitFor(std::chrono::seconds(120));
  if (code != 0) {
    throw std::runtime_error(what + " failed (" + (code ? std::to_string(*code) : "timed out") +
                             "): " + child.Output() + LogTail());
  }
}

pid_t PrivatePgServer::Postmaster() const {
  std::ifstream lock(m_folder + "/data/postmaster.pid");
  long pid = 0;
  if (!(lock >> pid) || pid <= 0) return 0;
  return static_cast<pid_t>(pid);
}

void PrivatePgServer::Crash() {
  const pid_t postmaster = Postmaster();
  if (postmaster <= 0) throw std::runtime_error("the server is not running");
  // pg_ctl made the postmaster the leader of its own process group, which its
  // backends share.
  if (::getpgid(postmaster) != postmaster) {
    throw std::runtime_error("the postmaster " + std::to_string(postmaster) + " does not lead its process group");
  }
  ::kill(-postmaster, SIGKILL);
  m_running = false;
  ReapGroup(postmaster);
}

void PrivatePgServer::ReapGroup(pid_t group) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    int status = 0;
    while (::waitpid(-group, &status, WNOHANG) > 0) {
    }
    if (::kill(-group, 0) != 0 && errno == ESRCH) return;
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("the server's processes of group " + std::to_string(group) + " did not end");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void PrivatePgServer::Restart() {
  RunAsServerUser(
      {m_bin + "/pg_ctl", "-D", m_folder + "/data", "-l", m_folder + "/server.log", "-w", "-t", "60", "-o",
       "-c listen_addresses= -k " + m_folder + " -p " + std::to_string(m_port) + " -c max_connections=50", "start"},
      "pg_ctl start");
  m_running = true;
}

std::string PrivatePgServer::LogTail() const {
  std::ifstream log(m_folder + "/server.log");
  std::stringstream text;
  text << log.rdbuf();
  const std::string all = text.str();
  return all.size() > 4000 ? all.substr(all.size() - 4000) : all;
}

}  // namespace ostrel::testing
