#include "contracts/wait_limits.h"

#include <atomic>

namespace ostrel::contracts {

namespace {

std::atomic<int> g_connectTimeoutSeconds{10};
std::atomic<int> g_connectionLockTimeoutMs{10000};
std::atomic<int> g_saveLockTimeoutMs{10000};

}  // namespace

void SetConnectTimeoutSeconds(int seconds) {
  g_connectTimeoutSeconds = seconds;
}
int ConnectTimeoutSeconds() {
  return g_connectTimeoutSeconds;
}

void SetConnectionLockTimeoutMs(int milliseconds) {
  g_connectionLockTimeoutMs = milliseconds;
}
int ConnectionLockTimeoutMs() {
  return g_connectionLockTimeoutMs;
}

void SetSaveLockTimeoutMs(int milliseconds) {
  g_saveLockTimeoutMs = milliseconds;
}
int SaveLockTimeoutMs() {
  return g_saveLockTimeoutMs;
}

}  // namespace ostrel::contracts
