#include "host/po_catalog.h"

#include <dlfcn.h>
#include <gettext-po.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <mutex>
#include <set>

#include "platform/dynamic_symbols.h"
#include "platform/error.h"

namespace ostrel::host {

namespace {

constexpr const char* kSource = "VexaResLoader.Loader";

// libgettextpo (and libunistring under it) is opened on the first catalog read,
// so that a process that never reads one (chs) does not load and relocate them
// at start. The header renames some entry points to versioned symbols
// (po_file_read -> po_file_read_v3), hence the names are taken after macro
// expansion (OSTREL_SYMBOL_NAME). The library stays loaded for the life of
// the process.

struct PoApi {
  decltype(&po_file_read) fileRead = nullptr;
  decltype(&po_file_free) fileFree = nullptr;
  decltype(&po_message_iterator) iterator = nullptr;
  decltype(&po_message_iterator_free) iteratorFree = nullptr;
  decltype(&po_next_message) next = nullptr;
  decltype(&po_message_msgctxt) msgctxt = nullptr;
  decltype(&po_message_msgid) msgid = nullptr;
  decltype(&po_message_msgstr) msgstr = nullptr;
  decltype(&po_message_is_fuzzy) isFuzzy = nullptr;
  decltype(&po_message_is_obsolete) isObsolete = nullptr;
};

// Opens the reader once; a failure is reported on every call (kErrResourceMissing
// naming what is missing), never as an empty catalog. Called under g_readMutex.
const PoApi& Api() {
  static PoApi api;
  static bool loaded = false;
  if (loaded) {
    return api;
  }
  void* library = ::dlopen("libgettextpo.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = ::dlerror();
    throw platform::Error(platform::kErrResourceMissing,
                          std::string("无法读取资源文件：") + (why != nullptr ? why : "libgettextpo.so.0"), kSource);
  }
  PoApi candidate;
  std::string missing;
  platform::BindSymbol(library, OSTREL_SYMBOL_NAME(po_file_read), candidate.fileRead, missing);
  platform::BindSymbol(library, OSTREL_SYMBOL_NAME(po_file_free), candidate.fileFree, missing);
  platform::BindSymbol(library, OSTREL_SYMBOL_NAME(po_message_iterator), candidate.iterator, missing);
  platform::BindSymbol(library, OSTREL_SYMBOL_NAME(po_message_iterator_free), candidate.iteratorFree, missing);
  platform::BindSymbol(library, OSTREL_SYMBOL_NAME(po_next_message), candidate.next, missing);
  platform::BindSymbol(library, OSTREL_SYMBOL_NAME(po_message_msgctxt), candidate.msgctxt, missing);
  platform::BindSymbol(library, OSTREL_SYMBOL_NAME(po_message_msgid), candidate.msgid, missing);
  platform::BindSymbol(library, OSTREL_SYMBOL_NAME(po_message_msgstr), candidate.msgstr, missing);
  platform::BindSymbol(library, OSTREL_SYMBOL_NAME(po_message_is_fuzzy), candidate.isFuzzy, missing);
  platform::BindSymbol(library, OSTREL_SYMBOL_NAME(po_message_is_obsolete), candidate.isObsolete, missing);
  if (!missing.empty()) {
    ::dlclose(library);
    throw platform::Error(platform::kErrResourceMissing, "无法读取资源文件：libgettextpo.so.0 缺少 " + missing,
                          kSource);
  }
  api = candidate;
  loaded = true;
  return api;
}

// libgettextpo's handlers carry no user data, so the reader's findings go
// through this per-thread record. Reading is serialised anyway (g_readMutex).
struct ReadProblems {
  bool any = false;
  std::string first;  // "file:line: text" of the first problem
  std::jmp_buf* fatalExit = nullptr;
};
thread_local ReadProblems t_problems;

void Note(int severity, const char* filename, size_t lineno, const char* text) {
  if (severity == PO_SEVERITY_WARNING) {
    return;
  }
  if (!t_problems.any) {
    t_problems.any = true;
    std::string where = filename != nullptr ? filename : "";
    if (filename != nullptr && lineno != static_cast<size_t>(-1)) {
      where += ':';
      where += std::to_string(lineno);
    }
    t_problems.first =
        where.empty() ? std::string(text != nullptr ? text : "") : where + ": " + (text != nullptr ? text : "");
  }
}

// A fatal problem must not return into the library (it would otherwise exit
// the process); it leaves through the jump set up around po_file_read.
[[noreturn]] void Fatal() {
  std::longjmp(*t_problems.fatalExit, 1);
}

void OnError(int severity, po_message_t, const char* filename, size_t lineno, size_t, int, const char* text) {
  Note(severity, filename, lineno, text);
  if (severity == PO_SEVERITY_FATAL_ERROR) {
    Fatal();
  }
}

void OnError2(int severity, po_message_t, const char* filename1, size_t lineno1, size_t, int, const char* text1,
              po_message_t, const char*, size_t, size_t, int, const char*) {
  Note(severity, filename1, lineno1, text1);
  if (severity == PO_SEVERITY_FATAL_ERROR) {
    Fatal();
  }
}

const po_xerror_handler kHandler{OnError, OnError2};

// No object with a destructor lives in this frame, so the long jump out of the
// library skips nothing that needs unwinding.
po_file_t ReadRaw(const PoApi& api, const char* path, bool& fatal) {
  std::jmp_buf exitPoint;
  t_problems.fatalExit = &exitPoint;
  if (setjmp(exitPoint) != 0) {
    fatal = true;
    t_problems.fatalExit = nullptr;
    return nullptr;
  }
  po_file_t file = api.fileRead(path, &kHandler);
  t_problems.fatalExit = nullptr;
  return file;
}

struct PoFileCloser {
  decltype(&po_file_free) fileFree;
  void operator()(po_file_t file) const { fileFree(file); }
};
struct PoIteratorCloser {
  decltype(&po_message_iterator_free) iteratorFree;
  void operator()(po_message_iterator_t it) const { iteratorFree(it); }
};

std::mutex g_readMutex;
std::map<std::string, std::shared_ptr<const PoCatalog>> g_cache;
std::set<std::string> g_reportedMalformed;

}  // namespace

std::optional<std::string> PoCatalog::Find(const std::string& msgctxt, const std::string& msgid) const {
  auto it = m_entries.find({msgctxt, msgid});
  if (it == m_entries.end()) {
    return std::nullopt;
  }
  return it->second;
}

std::shared_ptr<const PoCatalog> PoCatalog::Load(const std::string& path) {
  std::lock_guard lock(g_readMutex);
  if (auto cached = g_cache.find(path); cached != g_cache.end()) {
    return cached->second;
  }

  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw platform::Error(platform::kErrResourceMissing, "找不到资源文件 " + path, kSource);
  }

  const PoApi& api = Api();
  t_problems = ReadProblems{};
  bool fatal = false;
  std::unique_ptr<struct po_file, PoFileCloser> file(ReadRaw(api, path.c_str(), fatal), PoFileCloser{api.fileFree});
  if (t_problems.any || fatal || !file) {
    std::string detail = t_problems.any ? t_problems.first : path;
    // The texts silently staying in Simplified Chinese would leave the person
    // guessing; one line per file and process says why.
    if (g_reportedMalformed.insert(path).second) {
      std::fprintf(stderr, "ostrel: the translation catalog %s cannot be read (%s); texts stay in Simplified Chinese\n",
                   path.c_str(), detail.c_str());
    }
    throw platform::Error(platform::kErrResourceMissing, "资源文件格式错误：" + detail, kSource);
  }

  auto catalog = std::make_shared<PoCatalog>();
  std::unique_ptr<struct po_message_iterator, PoIteratorCloser> it(api.iterator(file.get(), nullptr),
                                                                   PoIteratorCloser{api.iteratorFree});
  while (po_message_t message = api.next(it.get())) {
    const char* msgid = api.msgid(message);
    const char* msgstr = api.msgstr(message);
    if (msgid == nullptr || *msgid == '\0' || msgstr == nullptr || *msgstr == '\0' || api.isFuzzy(message) ||
        api.isObsolete(message)) {
      continue;  // the header, and entries that are not translated
    }
    const char* msgctxt = api.msgctxt(message);
    catalog->m_entries[{msgctxt != nullptr ? msgctxt : "", msgid}] = msgstr;
  }
  g_cache.emplace(path, catalog);
  return catalog;
}

}  // namespace ostrel::host

#if defined(__SANITIZE_ADDRESS__)
// libgettextpo 0.21 keeps a few bytes of every parse (its flag-comment lists)
// that po_file_free does not release. The loss is the library's, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgettextpo.so\n";
}
#endif
