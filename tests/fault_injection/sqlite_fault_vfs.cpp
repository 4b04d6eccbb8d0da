#include "fault_injection/sqlite_fault_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <mutex>

#include "platform/error.h"
#include "storage/sqlite/sqlite_engine.h"

namespace ostrel::faults {

namespace {

// Counts with or without an armed plan, and includes the calls that are made to fail.
std::atomic<int64_t> g_counted{0};
std::atomic<int64_t> g_remaining{0};  // 0: no plan armed
std::atomic<bool> g_persistent{false};
std::atomic<bool> g_failing{false};  // a persistent fault has struck
// Kept apart from g_failing, because a one-time fault strikes without leaving the shim failing.
std::atomic<bool> g_struck{false};

std::mutex g_mutex;
sqlite3_vfs* g_base = nullptr;
// SQLite keeps the pointer it is given at registration, so this must have static lifetime.
sqlite3_vfs g_vfs{};
bool g_registered = false;

// The shim's file: its own methods first, the base layer's file after it.
struct FaultFile {
  // Must stay the first member: SQLite handles the block as a sqlite3_file and the shim casts it
  // back.
  sqlite3_file base;  // pMethods points at the shim's methods
  sqlite3_file* Inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* Inner(sqlite3_file* file) {
  return reinterpret_cast<FaultFile*>(file)->Inner();
}

// True when this write, sync or truncate is to fail.
bool Strikes() {
  ++g_counted;
  if (g_failing) return true;
  int64_t remaining = g_remaining.load();
  while (remaining > 0) {
    // When another thread was faster, or the weak exchange fails for no reason, remaining is
    // reloaded and the loop tries again. So each value is taken by one call only, and just one
    // call sees the 1.
    if (g_remaining.compare_exchange_weak(remaining, remaining - 1)) {
      if (remaining != 1) return false;
      g_struck = true;
      if (g_persistent) g_failing = true;
      return true;
    }
  }
  return false;
}

int Close(sqlite3_file* file) {
  sqlite3_file* inner = Inner(file);
  // Files without methods were not opened by the base layer, so there is nothing to close there.
  const int rc = inner->pMethods != nullptr ? inner->pMethods->xClose(inner) : SQLITE_OK;
  file->pMethods = nullptr;
  return rc;
}
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  return Inner(file)->pMethods->xRead(Inner(file), buffer, amount, offset);
}
// A struck write returns before the base layer is called, so no part of the data reaches the file.
// Truncate and Sync work the same way, each with its own error code.
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  if (Strikes()) return SQLITE_IOERR_WRITE;
  return Inner(file)->pMethods->xWrite(Inner(file), buffer, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  if (Strikes()) return SQLITE_IOERR_TRUNCATE;
  return Inner(file)->pMethods->xTruncate(Inner(file), size);
}
int Sync(sqlite3_file* file, int flags) {
  if (Strikes()) return SQLITE_IOERR_FSYNC;
  return Inner(file)->pMethods->xSync(Inner(file), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  return Inner(file)->pMethods->xFileSize(Inner(file), size);
}
int Lock(sqlite3_file* file, int level) {
  return Inner(file)->pMethods->xLock(Inner(file), level);
}
int Unlock(sqlite3_file* file, int level) {
  return Inner(file)->pMethods->xUnlock(Inner(file), level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
  return Inner(file)->pMethods->xCheckReservedLock(Inner(file), out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
  return Inner(file)->pMethods->xFileControl(Inner(file), op, arg);
}
int SectorSize(sqlite3_file* file) {
  return Inner(file)->pMethods->xSectorSize(Inner(file));
}
int DeviceCharacteristics(sqlite3_file* file) {
  return Inner(file)->pMethods->xDeviceCharacteristics(Inner(file));
}
// This and the other shared memory methods stay out of the count, so a plan cannot hit them.
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  return Inner(file)->pMethods->xShmMap(Inner(file), region, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
  return Inner(file)->pMethods->xShmLock(Inner(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
  Inner(file)->pMethods->xShmBarrier(Inner(file));
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
  return Inner(file)->pMethods->xShmUnmap(Inner(file), deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  return Inner(file)->pMethods->xFetch(Inner(file), offset, amount, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  return Inner(file)->pMethods->xUnfetch(Inner(file), offset, page);
}

// One method table per version of the base file's, so that the library asks
// the shim only for what the base layer has.
sqlite3_io_methods MethodsFor(int version) {
  sqlite3_io_methods methods{};
  methods.iVersion = version;
  methods.xClose = Close;
  methods.xRead = Read;
  methods.xWrite = Write;
  methods.xTruncate = Truncate;
  methods.xSync = Sync;
  methods.xFileSize = FileSize;
  methods.xLock = Lock;
  methods.xUnlock = Unlock;
  methods.xCheckReservedLock = CheckReservedLock;
  methods.xFileControl = FileControl;
  methods.xSectorSize = SectorSize;
  methods.xDeviceCharacteristics = DeviceCharacteristics;
  // The base file's table has these members only from version 2 on, and the fetch pair only from
  // version 3. Offering them earlier would make the shim call through members that are not there.
  if (version >= 2) {
    methods.xShmMap = ShmMap;
    methods.xShmLock = ShmLock;
    methods.xShmBarrier = ShmBarrier;
    methods.xShmUnmap = ShmUnmap;
  }
  if (version >= 3) {
    methods.xFetch = Fetch;
    methods.xUnfetch = Unfetch;
  }
  return methods;
}

// The tables are static because open files keep pointing at them. A version above 3 gets the table
// of version 3, the highest the shim forwards.
const sqlite3_io_methods* Methods(int version) {
  static const sqlite3_io_methods v1 = MethodsFor(1);
  static const sqlite3_io_methods v2 = MethodsFor(2);
  static const sqlite3_io_methods v3 = MethodsFor(3);
  return version >= 3 ? &v3 : version == 2 ? &v2 : &v1;
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* shim = reinterpret_cast<FaultFile*>(file);
  sqlite3_file* inner = shim->Inner();
  // Cleared first, so that a base open that fails early without setting it is not taken for an
  // open file.
  inner->pMethods = nullptr;
  const int rc = g_base->xOpen(g_base, name, inner, flags, outFlags);
  // SQLite calls xClose whenever pMethods is set, even after a failed open. Copying the base
  // file's state, set or null, lets its cleanup run exactly when it is needed.
  file->pMethods = inner->pMethods != nullptr ? Methods(inner->pMethods->iVersion) : nullptr;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  return g_base->xDelete(g_base, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_base->xAccess(g_base, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return g_base->xFullPathname(g_base, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
  return g_base->xDlOpen(g_base, name);
}
void DlError(sqlite3_vfs*, int size, char* out) {
  g_base->xDlError(g_base, size, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return g_base->xDlSym(g_base, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
  g_base->xDlClose(g_base, handle);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
  return g_base->xRandomness(g_base, size, out);
}
int Sleep(sqlite3_vfs*, int microseconds) {
  return g_base->xSleep(g_base, microseconds);
}
int CurrentTime(sqlite3_vfs*, double* out) {
  return g_base->xCurrentTime(g_base, out);
}
int GetLastError(sqlite3_vfs*, int size, char* out) {
  // This method may be absent from the base layer; 0 then means that there is no error code to
  // report.
  return g_base->xGetLastError != nullptr ? g_base->xGetLastError(g_base, size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return g_base->xCurrentTimeInt64(g_base, out);
}

}  // namespace

void InstallSqliteFaultVfs() {
  storage::ConfigureSqliteOnce();
  std::lock_guard lock(g_mutex);
  if (g_registered) return;
  if (g_base == nullptr) {
    g_base = sqlite3_vfs_find(nullptr);
    if (g_base == nullptr)
      throw platform::Error(platform::kErrDatabase, "SQLite has no default VFS", "ostrel.FaultVfs");
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_base->szOsFile;
    g_vfs.mxPathname = g_base->mxPathname;
    g_vfs.zName = "ostrel-fault";
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
  }
  if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK) {
    throw platform::Error(platform::kErrDatabase, "the fault VFS cannot be registered", "ostrel.FaultVfs");
  }
  g_registered = true;
}

void UninstallSqliteFaultVfs() {
  std::lock_guard lock(g_mutex);
  if (!g_registered) return;
  // Kept in the list (not unregistered): connections opened through it still
  // use it. The base layer simply becomes the default again.
  sqlite3_vfs_register(g_base, 1);
  // Lets the next install register the shim as the default once more.
  g_registered = false;
}

void FailSqliteIoAfter(int64_t n, bool persistent) {
  if (n < 1) throw platform::Error(platform::kErrInvalidCall, "a fault needs n >= 1", "ostrel.FaultVfs");
  g_failing = false;
  g_struck = false;
  g_persistent = persistent;
  // Set last, because a value above 0 is what arms the plan; the flags have to be in place by
  // then.
  g_remaining = n;
}

// g_struck is left alone, so a test can disarm the shim first and ask afterwards whether the fault
// was reached.
void ClearSqliteIoFault() {
  g_remaining = 0;
  g_failing = false;
}

bool SqliteIoFaultStruck() {
  return g_struck;
}
// Arming a plan does not reset this, so the cost of one operation is the difference between two
// readings.
int64_t SqliteIoCounted() {
  return g_counted;
}

}  // namespace ostrel::faults
