#include "host/po_catalog.h"

#include <gettext-po.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <mutex>

#include "platform/error.h"

namespace ostrel::host {

namespace {

constexpr const char* kSource = "VexaResLoader.Loader";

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
      where += ":" + std::to_string(lineno);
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
po_file_t ReadRaw(const char* path, bool& fatal) {
  std::jmp_buf exitPoint;
  t_problems.fatalExit = &exitPoint;
  if (setjmp(exitPoint) != 0) {
    fatal = true;
    t_problems.fatalExit = nullptr;
    return nullptr;
  }
  po_file_t file = po_file_read(path, &kHandler);
  t_problems.fatalExit = nullptr;
  return file;
}

struct PoFileCloser {
  void operator()(po_file_t file) const { po_file_free(file); }
};
struct PoIteratorCloser {
  void operator()(po_message_iterator_t it) const { po_message_iterator_free(it); }
};

std::mutex g_readMutex;
std::map<std::string, std::shared_ptr<const PoCatalog>> g_cache;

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

  t_problems = ReadProblems{};
  bool fatal = false;
  std::unique_ptr<struct po_file, PoFileCloser> file(ReadRaw(path.c_str(), fatal));
  if (t_problems.any || fatal || !file) {
    std::string detail = t_problems.any ? t_problems.first : path;
    throw platform::Error(platform::kErrResourceMissing, "资源文件格式错误：" + detail, kSource);
  }

  auto catalog = std::make_shared<PoCatalog>();
  std::unique_ptr<struct po_message_iterator, PoIteratorCloser> it(po_message_iterator(file.get(), nullptr));
  while (po_message_t message = po_next_message(it.get())) {
    const char* msgid = po_message_msgid(message);
    const char* msgstr = po_message_msgstr(message);
    if (msgid == nullptr || *msgid == '\0' || msgstr == nullptr || *msgstr == '\0' || po_message_is_fuzzy(message) ||
        po_message_is_obsolete(message)) {
      continue;  // the header, and entries that are not translated
    }
    const char* msgctxt = po_message_msgctxt(message);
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
